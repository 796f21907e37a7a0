#include "ui/system/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace yomiban {

void drawProgramIcon(QPainter& painter, int side)
{
    // Shapes only: drawing a glyph here would load a font before the window's first paint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(side * 0.15, side * 0.04, side * 0.7, side * 0.92);
    // At least one pixel, so that the border and the lines survive at 16 pixels.
    painter.setPen(QPen(QColor(0x8b, 0x1a, 0x1a), std::max(1.0, side / 24.0)));
    painter.setBrush(QColor(0xfb, 0xf6, 0xe9));
    painter.drawRoundedRect(card, side * 0.06, side * 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc6, 0x28, 0x28));
    painter.drawEllipse(QPointF(card.center().x(), card.top() + card.height() * 0.32), side * 0.17,
                        side * 0.17);
    painter.setBrush(Qt::black);
    for (const double y : {0.62, 0.78})
        painter.drawRect(QRectF(card.left() + card.width() * 0.2, card.top() + card.height() * y,
                                card.width() * 0.6, std::max(1.0, side * 0.07)));
    painter.restore();
}

QIcon programIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawProgramIcon(painter, side);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace yomiban
