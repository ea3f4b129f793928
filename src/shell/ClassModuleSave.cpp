#include "ClassModuleSave.h"

#include "common/CodePage.h"
#include "common/FileIo.h"
#include "common/Guard.h"
#include "common/PlatformFiles.h"
#include "controls/DesktopHooks.h"
#include "data/ClassModuleWriter.h"
#include "pages/property/PropertyPage.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Confirmation = QStringLiteral("確認");
const QString Caution = QStringLiteral("注意");
const QString Warning = QStringLiteral("警告");

// Why a write was refused, in the user's terms.
QString reasonOf(const VbError& error) {
    switch (error.number()) {
    case 61:
        return QStringLiteral("ディスクがいっぱいです。");
    case 70:
        return QStringLiteral("書き込みが許可されていません。");
    default:
        // The description goes to the tool tip, where there is room for it.
        return QStringLiteral("書き込めません (エラー %1)。").arg(error.number());
    }
}

} // namespace

std::optional<ClassModuleSave::Message> ClassModuleSave::run(QWidget* parent, const PropertyPage& page) {
    const QString suggested = m_lastFolder.isEmpty()
                                  ? QString::fromUtf16(SuggestedName)
                                  : QDir(m_lastFolder).filePath(QString::fromUtf16(SuggestedName));
    const QString fileName = DesktopHooks::chooseSaveFile(
        parent, QStringLiteral("クラスモジュールとして保存"), QStringLiteral("クラスモジュール (*.cls)"),
        suggested, QStringLiteral("cls"));
    if (fileName.isEmpty())
        return std::nullopt;
    m_lastFolder = QFileInfo(fileName).absolutePath();
    return saveTo(fileName, page);
}

ClassModuleSave::Message ClassModuleSave::saveTo(const QString& fileName, const PropertyPage& page) {
    const QFileInfo file(fileName);
    const QString name = file.fileName();
    const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
    const auto refused = [&](const QString& reason) {
        return Message{QStringLiteral("クラスモジュール %1 を保存できません。").arg(name) + reason, Warning,
                       16, path};
    };

    const QString className = ClassModuleWriter::classNameOf(fileName);
    if (!ClassModuleWriter::isClassName(className))
        return {QStringLiteral("クラス名を正しく入力してください。"), Caution, 48, path};
    // The module goes to the editors of another desktop, which name files in code page 932.
    if (!CodePage::canEncode(name))
        return refused(QStringLiteral("名前に Shift_JIS にない文字があります。"));
    if (PlatformFiles::statusOf(fileName, true).kind == PlatformFiles::Kind::Directory)
        return refused(QStringLiteral("同じ名前のフォルダがあります。"));
    const std::optional<QByteArray> bytes =
        ClassModuleWriter::moduleBytes(className, page.memberDeclarations(), page.procedureText());
    if (!bytes)
        return refused(QStringLiteral("Shift_JIS にない文字があります。"));

    const QString place = QDir::cleanPath(QFileInfo(PlatformFiles::linkTarget(fileName)).absoluteFilePath());
    const auto known = m_written.constFind(place);
    QString backup;
    if (const std::optional<VbError> error = failureOf([&] {
            backup = FileIo::replaceKeepingChanges(
                fileName, *bytes,
                known == m_written.constEnd() ? std::nullopt : std::optional<QByteArray>(known.value()));
        })) {
        Message message = refused(reasonOf(*error));
        message.detail += QStringLiteral("\n%1 : %2").arg(error->number()).arg(error->description());
        return message;
    }
    m_written.insert(place, *bytes);

    QString text = QStringLiteral("クラスモジュール %1 を保存しました。").arg(name);
    if (!backup.isEmpty())
        text += QStringLiteral("元の内容は %1 に残しました。").arg(QFileInfo(backup).fileName());
    return {text, Confirmation, 64, path};
}
