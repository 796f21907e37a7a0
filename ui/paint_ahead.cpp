#include "ui/paint_ahead.h"

#include <QBackingStore>
#include <QImage>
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

} // namespace yomiban
