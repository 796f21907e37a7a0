#include "ui/hall/beside_place.h"

#include "ui/system/object_names.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <tuple>

namespace yomiban {

namespace {

constexpr int gap = 8;

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64{rect.width()} * rect.height();
}

QRect clampedInto(QRect placed, const QRect& available)
{
    placed.moveLeft(std::max(available.left(),
                             std::min(placed.left(), available.right() + 1 - placed.width())));
    placed.moveTop(std::max(available.top(),
                            std::min(placed.top(), available.bottom() + 1 - placed.height())));
    return placed;
}

} // namespace

QRect besidePlace(const QRect& window, const QRect& keepClear, QSize size, const QRect& available)
{
    const int w = size.width();
    const int h = size.height();
    // In order of preference; the first that covers the least wins.
    const std::array<QPoint, 12> tries = {{
        {window.right() + 1 + gap, window.top()},
        {window.left() - gap - w, window.top()},
        {window.left(), window.bottom() + 1 + gap},
        {window.left(), window.top() - gap - h},
        {keepClear.right() + 1 + gap, window.top()},
        {keepClear.left() - gap - w, window.top()},
        {window.left(), keepClear.bottom() + 1 + gap},
        {window.left(), keepClear.top() - gap - h},
        {available.right() + 1 - w, available.top()},
        {available.right() + 1 - w, available.bottom() + 1 - h},
        {available.left(), available.bottom() + 1 - h},
        {available.left(), available.top()},
    }};
    QRect best;
    std::tuple<qint64, qint64> bestCover;
    for (const QPoint& at : tries) {
        const QRect placed = clampedInto(QRect(at, size), available);
        const std::tuple cover{area(placed & keepClear), area(placed & window)};
        if (best.isNull() || cover < bestCover) {
            best = placed;
            bestCover = cover;
        }
    }
    return best;
}

void placeBeside(QWidget& dialog, const QWidget& mainWindow)
{
    QScreen* screen = mainWindow.screen();
    if (!screen)
        return;
    // The window manager's frame, as it draws the main window's.
    const QRect outer = mainWindow.frameGeometry();
    const QRect inner = mainWindow.geometry();
    const QSize frame(outer.width() - inner.width(), outer.height() - inner.height());
    const auto* pictureBox =
        mainWindow.findChild<const QWidget*>(QLatin1String(objectName::pictureBox));
    const QRect keepClear =
        pictureBox ? QRect(pictureBox->mapToGlobal(QPoint(0, 0)), pictureBox->size()) : QRect();
    dialog.adjustSize();
    const QRect placed =
        besidePlace(outer, keepClear, dialog.size() + frame, screen->availableGeometry());
    dialog.move(placed.topLeft());
}

} // namespace yomiban
