#pragma once

#include <QRect>

namespace dat {

// The window layouts are given in twips; at 15 twips a pixel they become screen pixels.
constexpr int TwipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace dat
