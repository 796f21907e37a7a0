#pragma once

#include "ui/prepared_frame.h"

#include <QRect>
#include <utility>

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
// window yet, a store not yet sized to hold the area, which happens with the
// window's first paint and the paint after a resize, or a see-through window,
// whose store would clear the area first); then it paints at the tick as usual.
bool paintAhead(QWidget& widget, const QRect& area, const QImage& image);

// Hands what paintAhead painted to the window system.
void flushPaintedAhead(QWidget& widget, const QRect& area);

// The frame a widget shows and the next one, made before its tick and, where
// the widget can, painted ahead into its window's store.
struct FramePair
{
    PreparedFrame shown;
    PreparedFrame prepared;
    // The window's backing store holds `prepared`, painted ahead and not yet shown.
    bool aheadInStore = false;

    template <typename Render> void prepare(Render render) { renderAnew(prepared, render); }
    // The prepared frame becomes the shown one; true when it is in the store
    // already, where the widget only has to flush it.
    bool promote()
    {
        shown = std::move(prepared);
        prepared = PreparedFrame();
        return std::exchange(aheadInStore, false);
    }
    // Drops the prepared frame; true when it was in the store, where the
    // widget must now paint the shown one back.
    bool drop()
    {
        prepared = PreparedFrame();
        return std::exchange(aheadInStore, false);
    }
};

} // namespace yomiban
