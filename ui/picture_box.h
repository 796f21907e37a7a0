#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/paint_ahead.h"
#include "ui/prepared_frame.h"

#include <QFrame>
#include <QString>
#include <optional>

namespace yomiban {

class FrameSource;

// The large box in which frames are shown, each stretched to the whole box.
// The frame the next tick shows is prepared ahead of it (read, scaled to the
// box's inside size, or its name drawn) and painted into the window's backing
// store, so that the tick only swaps it in and hands the pixels to the window
// system; a frame that was not prepared is read and painted at once. A frame without a readable
// picture is drawn as its name; the blank "、" as an empty white box.
class PictureBox : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString picturePath READ picturePath)
    Q_PROPERTY(QString frameName READ frameName)
    Q_PROPERTY(QString countdownText READ countdownText)

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Shows a frame: its picture, else its name; the empty frame clears the box.
    void showFrame(const Frame& frame);
    // The same, from a picture already read (for both windows at once).
    void showSource(const FrameSource& source);
    // Shows the memorisation countdown until the next frame.
    void showCountdown(const Countdown::View& view);
    // The countdown on screen, or an empty text.
    QString countdownText() const
    {
        return m_countdown ? QString::fromStdString(m_countdown->text) : QString();
    }
    // Renders `source` for the box's current size; it replaces what was
    // prepared before.
    void prepare(const FrameSource& source);
    // A frame painted ahead into the store is painted over with the shown one.
    void dropPrepared()
    {
        if (m_frames.drop())
            update();
    }
    // Shows the prepared frame when it is `frame` and fits the box; false,
    // changing nothing, otherwise.
    bool showPrepared(const Frame& frame);

    QString picturePath() const;
    QString frameName() const { return QString::fromStdString(m_frames.shown.frame().name); }
    // Whether the frame on screen is drawn from its picture file.
    bool showsPicture() const { return m_frames.shown.fromPicture(); }
    const PreparedFrame& shownFrame() const { return m_frames.shown; }
    const PreparedFrame& preparedFrame() const { return m_frames.prepared; }
    // The inside of the box in device pixels: the size frames are rendered at.
    QSize renderSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The box shows no focus: taking it (as it does from a button that a
    // command switches off) must not repaint it over the frame painted ahead.
    void focusInEvent(QFocusEvent* /*event*/) override {}
    void focusOutEvent(QFocusEvent* /*event*/) override {}

private:
    PreparedFrame render(const FrameSource& source) const;
    void paintAhead();
    QRect areaInWindow() const;
    bool fits(const PreparedFrame& prepared) const { return prepared.size() == renderSize(); }

    FramePair m_frames;
    std::optional<Countdown::View> m_countdown;
};

} // namespace yomiban
