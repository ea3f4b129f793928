#include "SaveNotice.h"

#include "catalog/clsDataTypes.h"

#include <QDir>
#include <QFileInfo>

namespace SaveNotice {

Notice afterSave(const clsDataTypes& catalog) {
    Notice done{QStringLiteral("保存処理が終了しました。"), QString()};
    const QString& copy = catalog.CreatedCopy();
    // The old file held what this save did not write back (damage, hand-made lines, another
    // program's change): the user learns where it is. Its name says so beside the program's catalog
    // or beside a copy named here; anywhere else (a link's target, the user's own folder) the
    // message names the place.
    if (const QString& backup = catalog.KeptBackup(); !backup.isEmpty()) {
        const QString& programCatalog =
            catalog.SharedFileName().isEmpty() ? catalog.DataFileName() : catalog.SharedFileName();
        const QFileInfo kept(backup);
        if (!copy.isEmpty() || kept.absolutePath() == QFileInfo(programCatalog).absolutePath()) {
            done.text += QStringLiteral("元の内容は %1 に残しました。").arg(kept.fileName());
        } else {
            done.text += QStringLiteral("元の内容を残しました: ");
            done.detail = QDir::toNativeSeparators(backup);
        }
    }
    // The first save of a user of a shared installation made their own copy: said once.
    if (!copy.isEmpty()) {
        done.text += QStringLiteral("この利用者用に作りました: ");
        done.detail = QDir::toNativeSeparators(copy);
    }
    return done;
}

} // namespace SaveNotice
