#include "UiStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace UiStyle {

namespace {
QColor halfway(const QColor& from, const QColor& to) {
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2,
                  (from.blue() + to.blue()) / 2);
}
} // namespace

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QPalette withDistinctDisabledColours(QPalette palette) {
    // Each text role with the ground it is drawn on.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
    };
    for (const auto& [text, ground] : pairs) {
        const QColor active = palette.color(QPalette::Active, text);
        if (palette.color(QPalette::Disabled, text) == active)
            palette.setColor(QPalette::Disabled, text,
                             halfway(active, palette.color(QPalette::Active, ground)));
    }
    return palette;
}

void apply() {
    // A style plugin of the desktop (Adwaita, Breeze, …) brings its own metrics: larger check
    // marks, taller frames, combo boxes drawn for its own colours; the twip layout holds for
    // Fusion. Qt keeps the desktop theme's palette under any style.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(withDistinctDisabledColours(QApplication::palette()));
}

} // namespace UiStyle
