#pragma once

#include "core/countdown.h"
#include "core/frame.h"
#include "ui/frames/frame_view.h"
#include "ui/frames/paint_ahead.h"
#include "ui/frames/prepared_frame.h"

#include <QFrame>
#include <QString>
#include <optional>

namespace yomiban {

// The large box in which frames are shown, each stretched to the whole box.
// The frame the next tick shows is prepared ahead of it (read, scaled to the
// box's inside size, or its name drawn) and painted into the window's backing
// store, so that the tick only swaps it in and hands the pixels to the window
// system; a frame that was not prepared is read and painted at once. A frame
// without a readable picture is drawn as its name; the blank "、" as an empty
// white box.
class PictureBox : public QFrame, public FrameView
{
    Q_OBJECT
    Q_PROPERTY(QString picturePath READ picturePath)
    Q_PROPERTY(QString frameName READ frameName)
    Q_PROPERTY(QString countdownText READ countdownText)

public:
    explicit PictureBox(QWidget* parent = nullptr);

    void prepare(const FrameSource& source) override;
    bool hasPrepared(const Frame& frame) const override;
    bool showPrepared(const Frame& frame) override;
    void showSource(const FrameSource& source) override;
    void dropPrepared() override { m_slots.dropPrepared(); }
    void showCountdown(const Countdown::View& view) override;
    void showPaused(bool paused) override;

    // The countdown on screen, or an empty text.
    QString countdownText() const
    {
        return m_countdown ? QString::fromStdString(m_countdown->text) : QString();
    }
    QString picturePath() const;
    QString frameName() const { return QString::fromStdString(m_slots.shown().frame().name); }
    // Whether the frame on screen is drawn from its picture file.
    bool showsPicture() const { return m_slots.shown().fromPicture(); }
    const PreparedFrame& shownFrame() const { return m_slots.shown(); }
    const PreparedFrame& preparedFrame() const { return m_slots.prepared(); }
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
    QRect areaInWindow() const;
    bool fits(const PreparedFrame& prepared) const { return prepared.size() == renderSize(); }

    FrameSlots m_slots;
    std::optional<Countdown::View> m_countdown;
    bool m_paused = false;
};

} // namespace yomiban
