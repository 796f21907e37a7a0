#pragma once

#include <QImage>
#include <QSize>

namespace yomiban {

// Shrinks an 8-bit palette picture straight into 32-bit pixels at `size`,
// each pixel the average of the area it covers (as Qt's smooth scaling does
// when shrinking), one row at a time: unlike converting first and scaling
// after, it never holds a full-size 32-bit copy, 1.9 MB for a shipped picture.
// `size` must be no larger than the picture either way.
QImage shrinkFromPalette(const QImage& picture, QSize size);

// Whether shrinkFromPalette() takes `picture` to `size`: an 8-bit palette
// picture no smaller than `size` either way.
bool canShrinkFromPalette(const QImage& picture, QSize size);

} // namespace yomiban
