#pragma once

#include <QRect>

class QImage;
class QWidget;

namespace yomiban {

// Paints the next frame into a widget's window backing store before its tick,
// where the window system does not see it until the tick flushes that area:
// the tick then only hands the pixels on. Painting also waits, on X11, for the
// X server to be done reading the last frame from shared memory, a round trip
// that this keeps off the tick.
//
// `area` is in the coordinates of the widget's window. Returns false, having
// painted nothing, when the widget cannot be painted ahead (hidden, no native
// window yet, or a see-through window, whose store would clear the area
// first); then it paints at the tick as usual.
bool paintAhead(QWidget& widget, const QRect& area, const QImage& image);

// Hands what paintAhead painted to the window system.
void flushPaintedAhead(QWidget& widget, const QRect& area);

} // namespace yomiban
