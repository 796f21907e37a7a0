#include "ui/frames/paint_ahead.h"

#include <QBackingStore>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace yomiban {

bool paintAhead(QWidget& widget, const QRect& area, const QImage& image)
{
    QBackingStore* store = widget.backingStore();
    QWidget* window = widget.window();
    if (!store || !widget.isVisible() || !window->windowHandle() || image.isNull() ||
        window->testAttribute(Qt::WA_TranslucentBackground))
        return false;
    // A window shown a moment ago gets its store (on X11, its paint device at
    // all) with its first paint; until then the frame waits for that paint.
    if (!QRect(QPoint(), store->size()).contains(area))
        return false;
    store->beginPaint(area);
    QPaintDevice* device = store->paintDevice();
    if (device != nullptr) {
        QPainter painter(device);
        painter.setClipRect(area);
        painter.drawImage(area.topLeft(), image);
    }
    store->endPaint();
    return device != nullptr;
}

void flushPaintedAhead(QWidget& widget, const QRect& area)
{
    widget.backingStore()->flush(area, widget.window()->windowHandle());
}

FrameSlots::FrameSlots(QWidget& widget, AheadArea aheadArea)
    : m_widget(widget), m_aheadArea(std::move(aheadArea))
{
}

void FrameSlots::showPrepared()
{
    m_shown = std::move(m_prepared);
    m_prepared = PreparedFrame();
    if (std::exchange(m_aheadInStore, false))
        flushPaintedAhead(m_widget, m_aheadAt);
    else
        m_widget.repaint();
}

void FrameSlots::dropPrepared()
{
    m_prepared = PreparedFrame();
    if (std::exchange(m_aheadInStore, false))
        m_widget.update();
}

void FrameSlots::paintAhead()
{
    // Any paint of the widget before the tick (an expose, say) puts the shown
    // frame back and the tick paints as usual.
    m_aheadInStore = false;
    if (m_prepared.isNull())
        return;
    m_aheadAt = m_aheadArea();
    m_aheadInStore =
        !m_aheadAt.isEmpty() && yomiban::paintAhead(m_widget, m_aheadAt, m_prepared.image());
}

void FrameSlots::widgetPainted()
{
    if (m_aheadInStore || !m_prepared.isNull())
        QMetaObject::invokeMethod(
            &m_widget, [this] { paintAhead(); }, Qt::QueuedConnection);
    m_aheadInStore = false;
}

} // namespace yomiban
