#pragma once

#include "core/frame.h"

#include <QFrame>
#include <QImage>
#include <QString>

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

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Shows a frame: its picture, else its name; the empty frame clears the box.
    void showFrame(const Frame& frame);

    QString picturePath() const { return m_picturePath; }
    QString frameName() const { return m_frameName; }
    // Whether the frame on screen is drawn from its picture file.
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintName(QPainter& painter, const QRect& area) const;

    QString m_picturePath;
    QString m_frameName;
    QImage m_picture;
    bool m_cleared = true;
};

} // namespace yomiban
