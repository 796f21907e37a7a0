#pragma once

#include "core/countdown.h"
#include "core/frame.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <optional>

namespace yomiban {

// The large box in which frames are shown, each stretched to the whole box.
// A picture is loaded from disk every time it is shown and painted at once, so
// that a frame reaches the screen at its tick. A frame without a readable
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
    // Shows the memorisation countdown until the next frame.
    void showCountdown(const Countdown::View& view);
    // The picture on screen, decoded once; the display window shows it too.
    const QImage& picture() const { return m_picture; }

    QString picturePath() const { return m_picturePath; }
    QString frameName() const { return m_frameName; }
    // The memorisation countdown on screen, or an empty text.
    QString countdownText() const
    {
        return m_countdown ? QString::fromStdString(m_countdown->text) : QString();
    }
    // Whether the frame on screen is drawn from its picture file.
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_picturePath;
    QString m_frameName;
    QImage m_picture;
    bool m_cleared = true;
    std::optional<Countdown::View> m_countdown;
};

} // namespace yomiban
