#pragma once

#include "core/countdown.h"
#include "core/frame.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

namespace yomiban {

// 表示画面: a second window for a projector or a large screen that shows only
// the picture, the same frame as the picture box at the same moment, as large
// as it fits with its proportions kept, on black. Made for a presentation
// clicker: PageDown, Space and Right ask for the next card, PageUp and Left
// for the same card again, B blanks the screen until pressed again. F11 or a
// double click toggles full screen, Esc leaves it.
class DisplayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayWindow(QWidget* parent = nullptr);

    // `picture` is the picture the picture box decoded for the frame (shared,
    // not copied); a null picture draws the frame's name.
    void showFrame(const Frame& frame, const QImage& picture);
    void showCountdown(const Countdown::View& view);
    bool isBlanked() const { return m_blanked; }
    void setBlanked(bool blanked);
    // The proportions of the picture box, for frames drawn without a picture.
    void setFrameShape(const QSize& shape);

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
    void toggleFullScreen();
    // The largest rectangle of `shape`'s proportions that fits, centred.
    QRect letterboxed(const QSize& shape) const;

    QImage m_picture;
    QString m_frameName;
    bool m_cleared = true;
    std::optional<Countdown::View> m_countdown;
    bool m_blanked = false;
    QSize m_frameShape{720, 671};
};

} // namespace yomiban
