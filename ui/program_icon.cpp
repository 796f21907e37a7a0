#include "program_icon.h"

#include <QPainter>
#include <QPixmap>

#include "fonts.h"

namespace yomiban {

QIcon programIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(side * 0.15, side * 0.04, side * 0.7, side * 0.92);
        painter.setPen(QPen(QColor(0x8b, 0x1a, 0x1a), std::max(1.0, side / 24.0)));
        painter.setBrush(QColor(0xfb, 0xf6, 0xe9));
        painter.drawRoundedRect(card, side * 0.06, side * 0.06);
        QFont font = gothicFont(12);
        font.setPixelSize(std::max(6, static_cast<int>(side * 0.5)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(card, Qt::AlignCenter, QStringLiteral("よ"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace yomiban
