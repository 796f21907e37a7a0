#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/frames/frame_view.h"
#include "ui/frames/paint_ahead.h"
#include "ui/frames/prepared_frame.h"

#include <QWidget>
#include <optional>

namespace yomiban {

// 表示画面: a second window for a projector or a large screen that shows only
// the picture, the same frame as the picture box in the same tick, as large as
// it fits with its proportions kept, on black. It prepares the next frame at
// its own size from the picture the box's frame was read from, so that a tick
// reads nothing twice. Made for a presentation clicker: the keys it has no use
// for itself go to the main window's key map (keyPressed); F11 or a double
// click toggles full screen, Esc leaves it.
class DisplayWindow : public QWidget, public FrameView
{
    Q_OBJECT

public:
    explicit DisplayWindow(QWidget* parent = nullptr);

    void prepare(const FrameSource& source) override;
    bool hasPrepared(const Frame& frame) const override;
    bool showPrepared(const Frame& frame) override;
    void showSource(const FrameSource& source) override;
    void dropPrepared() override { m_slots.dropPrepared(); }
    void showCountdown(const Countdown::View& view) override;
    void showPaused(bool paused) override;

    bool isBlanked() const { return m_blanked; }
    void setBlanked(bool blanked);

signals:
    // A key the window has no use for itself: the clicker's, the game's.
    void keyPressed(QKeyCombination key);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreparedFrame render(const FrameSource& source) const;
    // Where the prepared frame can be painted ahead, or nothing.
    QRect aheadArea() const;
    // Where `frame` goes in the window, letterboxed.
    QRect pictureArea(const PreparedFrame& frame) const;
    void toggleFullScreen();
    // The largest rectangle of `shape`'s proportions that fits, centred.
    QRect letterboxed(const QSize& shape) const;

    FrameSlots m_slots;
    std::optional<Countdown::View> m_countdown;
    bool m_blanked = false;
    bool m_paused = false;
};

} // namespace yomiban
