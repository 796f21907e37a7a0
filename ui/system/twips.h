#pragma once

#include <QRect>
#include <QSize>

namespace yomiban {

// The window is laid out in twips; 15 twips make one device-independent pixel.
constexpr int twipsPerPixel = 15;

constexpr int fromTwips(int twips)
{
    return (twips * 2 + twipsPerPixel) / (twipsPerPixel * 2);
}

constexpr QRect rectFromTwips(int left, int top, int width, int height)
{
    return QRect(fromTwips(left), fromTwips(top), fromTwips(width), fromTwips(height));
}

constexpr QSize sizeFromTwips(int width, int height)
{
    return QSize(fromTwips(width), fromTwips(height));
}

} // namespace yomiban
