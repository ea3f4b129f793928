#pragma once

#include <QRect>
#include <QtMath>

// Positions and sizes come in twips; 15 twips make a pixel at 96 dpi, and Qt scales pixels for
// other densities.
namespace Twips {

constexpr int toPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

constexpr QRect rect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

} // namespace Twips
