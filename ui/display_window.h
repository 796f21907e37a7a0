#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/paint_ahead.h"
#include "ui/prepared_frame.h"

#include <QWidget>
#include <optional>

namespace yomiban {

class FrameSource;

// 表示画面: a second window for a projector or a large screen that shows only
// the picture, the same frame as the picture box in the same tick, as large as
// it fits with its proportions kept, on black. It prepares the next frame at
// its own size from the picture the box's frame was read from, so that a tick
// reads nothing twice. Made for a presentation clicker: PageDown, Space and
// Right ask for the next card, PageUp and Left for the same card again, B
// blanks the screen until pressed again. F11 or a double click toggles full
// screen, Esc leaves it.
class DisplayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayWindow(QWidget* parent = nullptr);

    void prepare(const FrameSource& source);
    // A frame painted ahead into the store is painted over with the shown one.
    void dropPrepared()
    {
        if (m_frames.drop())
            update();
    }
    // Shows the prepared frame when it is `frame`; false, changing nothing, otherwise.
    bool showPrepared(const Frame& frame);
    void showSource(const FrameSource& source);
    void showCountdown(const Countdown::View& view);
    bool isBlanked() const { return m_blanked; }
    void setBlanked(bool blanked);

signals:
    void nextRequested();
    void againRequested();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreparedFrame render(const FrameSource& source) const;
    void paintAhead();
    // Where `frame` goes in the window, letterboxed.
    QRect pictureArea(const PreparedFrame& frame) const;
    void toggleFullScreen();
    // The largest rectangle of `shape`'s proportions that fits, centred.
    QRect letterboxed(const QSize& shape) const;

    FramePair m_frames;
    std::optional<Countdown::View> m_countdown;
    bool m_blanked = false;
};

} // namespace yomiban
