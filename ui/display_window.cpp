#include "ui/display_window.h"

#include "ui/frame_painting.h"

#include <QKeyEvent>
#include <QPainter>

namespace yomiban {

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("よみばん 表示画面"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The program ends with the main window; this one never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
    resize(800, 600);
}

void DisplayWindow::showFrame(const Frame& frame, const QImage& picture)
{
    m_picture = picture;
    m_frameName = QString::fromStdString(frame.name);
    m_cleared = frame.isEmpty();
    m_countdown.reset();
    repaint();
}

void DisplayWindow::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    repaint();
}

void DisplayWindow::setBlanked(bool blanked)
{
    m_blanked = blanked;
    repaint();
}

void DisplayWindow::setFrameShape(const QSize& shape)
{
    if (!shape.isEmpty())
        m_frameShape = shape;
}

QRect DisplayWindow::letterboxed(const QSize& shape) const
{
    const QSize fitted = shape.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void DisplayWindow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_blanked || (m_cleared && !m_countdown))
        return;
    const QRect area =
        letterboxed(m_picture.isNull() || m_countdown ? m_frameShape : m_picture.size());
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
    } else if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_picture.size() != area.size());
        painter.drawImage(area, m_picture);
    } else {
        paintFrameName(painter, area, m_frameName);
    }
}

void DisplayWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit nextRequested();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        emit againRequested();
        return;
    case Qt::Key_B:
        setBlanked(!m_blanked);
        return;
    case Qt::Key_F11:
        toggleFullScreen();
        return;
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DisplayWindow::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    toggleFullScreen();
}

void DisplayWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void DisplayWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace yomiban
