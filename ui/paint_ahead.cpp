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
    store->beginPaint(area);
    {
        QPainter painter(store->paintDevice());
        painter.setClipRect(area);
        painter.drawImage(area.topLeft(), image);
    }
    store->endPaint();
    return true;
}

void flushPaintedAhead(QWidget& widget, const QRect& area)
{
    widget.backingStore()->flush(area, widget.window()->windowHandle());
}

} // namespace yomiban
