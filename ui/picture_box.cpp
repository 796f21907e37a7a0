#include "ui/picture_box.h"

#include "core/frames.h"
#include "ui/frame_painting.h"
#include "ui/program_paths.h"

#include <QPainter>

namespace yomiban {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // It takes the focus that a command moves away from a switched-off button;
    // keys pressed here do nothing but the window's shortcuts. Not in the tab chain.
    setFocusPolicy(Qt::ClickFocus);
}

void PictureBox::showFrame(const Frame& frame)
{
    m_picture = QImage();
    m_countdown.reset();
    m_picturePath.clear();
    m_cleared = frame.isEmpty();
    m_frameName = QString::fromStdString(frame.name);
    if (frame.picture) {
        m_picturePath = toQString(*frame.picture);
        m_picture.load(m_picturePath);
        // Painting from 32-bit pixels takes about half the time of painting from a
        // palette, scaled or not, for one more frame's worth of memory.
        if (m_picture.format() == QImage::Format_Indexed8)
            m_picture.convertTo(QImage::Format_RGB32);
    }
    repaint();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
        return;
    }
    if (!m_picture.isNull()) {
        // Pictures are drawn for the large layout; the small one shrinks them smoothly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_picture.size() != area.size());
        painter.drawImage(area, m_picture);
        return;
    }
    if (m_cleared)
        painter.fillRect(area, palette().color(QPalette::Window));
    else
        paintFrameName(painter, area, m_frameName);
}

void PictureBox::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    repaint();
}

} // namespace yomiban
