#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace yomiban {

// Where a window of `size` (its frame) opens on `available`, beside `window`
// (the main window's frame): right of, left of, below or above it, level with
// its top or left edge. Where none of those has room, where it covers as
// little of `keepClear` (the picture box) as it can, then as little of the
// main window.
QRect besidePlace(const QRect& window, const QRect& keepClear, QSize size, const QRect& available);

// Moves `dialog`, not yet shown, beside `mainWindow` on its screen, clear of
// its picture box.
void placeBeside(QWidget& dialog, const QWidget& mainWindow);

} // namespace yomiban
