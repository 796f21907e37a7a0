#include "ui/frames/frame_painting.h"

#include "core/frames.h"
#include "ui/system/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace yomiban {

namespace {

// The largest bold gothic in which `text` fits `target` on one line.
QFont fittingFont(const QRect& target, const QString& text)
{
    QFont font = gothicFont(12);
    int pixelSize = std::max(1, target.height());
    for (; pixelSize > 8; pixelSize = pixelSize * 9 / 10) {
        font.setPixelSize(pixelSize);
        const QSize needed = QFontMetrics(font).size(Qt::TextSingleLine, text);
        if (needed.width() <= target.width() && needed.height() <= target.height())
            break;
    }
    font.setPixelSize(pixelSize);
    return font;
}

QRect inner(const QRect& area)
{
    return area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10,
                         -area.height() / 10);
}

} // namespace

void paintFrameName(QPainter& painter, const QRect& area, const QString& name)
{
    painter.fillRect(area, Qt::white);
    if (name.isEmpty() || name == QString::fromUtf8(frame::blank.data(), frame::blank.size()))
        return;
    const QRect target = inner(area);
    painter.setFont(fittingFont(target, name));
    painter.setPen(Qt::black);
    painter.drawText(target, Qt::AlignCenter, name);
}

void paintCertainMark(QPainter& painter, const QRect& area)
{
    // Thin beside the picture, yet a few pixels even in a small box.
    const int height = std::max(4, area.height() / 64);
    painter.fillRect(QRect(area.left(), area.bottom() + 1 - height, area.width(), height),
                     certainMarkColour);
}

void paintCountdown(QPainter& painter, const QRect& area, const Countdown::View& view)
{
    painter.fillRect(area, view.warned ? countdownWarningBackground : countdownBackground);
    const QString text = QString::fromStdString(view.text);
    const QRect target = inner(area);
    painter.setFont(fittingFont(target, text));
    painter.setPen(view.warned ? Qt::white : Qt::black);
    painter.drawText(target, Qt::AlignCenter, text);
}

void paintPausedMark(QPainter& painter, const QRect& area)
{
    const int height = std::max(1, area.height() / 4);
    const QRect band(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
    painter.fillRect(band, pausedMarkBackground);
    const QString text = QStringLiteral("中断");
    const QRect target = inner(band);
    painter.setFont(fittingFont(target, text));
    painter.setPen(Qt::white);
    painter.drawText(target, Qt::AlignCenter, text);
}

} // namespace yomiban
