#pragma once

#include "ui/frames/prepared_frame.h"

#include <QRect>
#include <functional>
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

// The frame a view widget shows and the next one, made before its tick and,
// where the widget can, painted ahead into its window's store: the part of the
// picture box and the display window that is the same. The widget says where
// the prepared frame goes (or that it cannot go ahead now) and paints the
// shown one in its paintEvent.
class FrameSlots
{
public:
    // Where the prepared frame would be painted, in window coordinates; an
    // empty rectangle when it cannot be painted ahead now.
    using AheadArea = std::function<QRect()>;

    FrameSlots(QWidget& widget, AheadArea aheadArea);

    const PreparedFrame& shown() const { return m_shown; }
    const PreparedFrame& prepared() const { return m_prepared; }

    // Puts `render()` in the prepared slot and paints it ahead.
    template <typename Render> void prepare(Render render)
    {
        renderPrepared(render);
        paintAhead();
    }
    // The same, without painting: the widget is about to be painted anew.
    template <typename Render> void renderPrepared(Render render)
    {
        m_aheadInStore = false;
        renderAnew(m_prepared, render);
    }
    // Puts `render()` in the shown slot; the widget repaints.
    template <typename Render> void showAnew(Render render) { renderAnew(m_shown, render); }
    // The prepared frame becomes the shown one, flushed when it was painted
    // ahead, else painted by a repaint of the widget.
    void showPrepared();
    // Drops the prepared frame, painting the shown one back over it when it
    // was painted ahead.
    void dropPrepared();
    // Paints the prepared frame ahead, if there is one and the widget can.
    void paintAhead();
    // For the widget's paintEvent: the shown frame goes back into the store,
    // and the prepared one is painted ahead again once the paint is done.
    void widgetPainted();
    // The widget's size changed: nothing painted ahead is left in the store.
    void widgetResized() { m_aheadInStore = false; }

private:
    QWidget& m_widget;
    AheadArea m_aheadArea;
    PreparedFrame m_shown;
    PreparedFrame m_prepared;
    // The window's backing store holds `m_prepared`, painted ahead and not yet
    // shown, at this area.
    bool m_aheadInStore = false;
    QRect m_aheadAt;
};

} // namespace yomiban
