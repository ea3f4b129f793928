#pragma once

#include <QFont>

// The window's fonts: "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" where installed, else the installed
// Japanese Gothic faces.
namespace UiFonts {

QFont gothic(qreal points);
QFont proportionalGothic(qreal points);
QFont mincho(qreal points);

} // namespace UiFonts
