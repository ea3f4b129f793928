/*
 * Picks a font by walking a list of family names in order of preference and taking the first one
 * installed, so the order of the names in each call decides the face.
 */
#include "UiFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace UiFonts {

namespace {
QFont firstInstalled(const QStringList& families, qreal points) {
    const QStringList installed = QFontDatabase::families();
    // The last name stands when none is installed, and Qt then substitutes a face of its own; the
    // list must therefore not be empty. With just IPAGothic installed, gothic passes over two
    // names and takes the third.
    QString family = families.constLast();
    for (const QString& candidate : families) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            family = candidate;
            break;
        }
    }
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}
} // namespace

QFont gothic(qreal points) {
    return firstInstalled({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                           QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")},
                          points);
}

QFont proportionalGothic(qreal points) {
    return firstInstalled({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                           QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")},
                          points);
}

QFont mincho(qreal points) {
    return firstInstalled({QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"),
                           QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")},
                          points);
}

} // namespace UiFonts
