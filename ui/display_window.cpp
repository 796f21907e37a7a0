#include "ui/display_window.h"

#include "ui/frame_painting.h"
#include "ui/frame_source.h"
#include "ui/paint_ahead.h"

#include <QKeyEvent>
#include <QPainter>

namespace yomiban {

namespace {

// The proportions of the picture box, for frames drawn without a picture.
const QSize boxShape(720, 671);

} // namespace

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

QRect DisplayWindow::letterboxed(const QSize& shape) const
{
    const QSize fitted = shape.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

PreparedFrame DisplayWindow::render(const FrameSource& source) const
{
    const QSize shape = source.picture().isNull() ? boxShape : source.picture().size();
    return {source, letterboxed(shape).size() * devicePixelRatioF(), devicePixelRatioF(),
            Qt::black};
}

QRect DisplayWindow::pictureArea(const PreparedFrame& frame) const
{
    return letterboxed(frame.image().deviceIndependentSize().toSize());
}

void DisplayWindow::prepare(const FrameSource& source)
{
    m_frames.prepare([&] { return render(source); });
    paintAhead();
}

void DisplayWindow::paintAhead()
{
    // Only where the shown picture is (or over black), at the size the frame
    // was rendered for: the black bars beside it stay as they are.
    m_frames.aheadInStore = false;
    if (m_blanked || m_countdown || m_frames.prepared.isNull())
        return;
    const QRect area = pictureArea(m_frames.prepared);
    if (area.size() != m_frames.prepared.image().deviceIndependentSize().toSize() ||
        (!m_frames.shown.isNull() && pictureArea(m_frames.shown) != area))
        return;
    m_frames.aheadInStore = yomiban::paintAhead(*this, area, m_frames.prepared.image());
}

bool DisplayWindow::showPrepared(const Frame& frame)
{
    if (m_frames.prepared.isNull() || m_frames.prepared.frame() != frame)
        return false;
    m_countdown.reset();
    if (m_frames.promote())
        flushPaintedAhead(*this, pictureArea(m_frames.shown));
    else
        repaint();
    return true;
}

void DisplayWindow::showSource(const FrameSource& source)
{
    renderAnew(m_frames.shown, [&] { return render(source); });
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

void DisplayWindow::paintEvent(QPaintEvent* /*event*/)
{
    // The shown frame goes back into the store, and out to the window system
    // once this paint is done; the prepared one is painted ahead again after.
    if (m_frames.aheadInStore || !m_frames.prepared.isNull())
        QMetaObject::invokeMethod(this, &DisplayWindow::paintAhead, Qt::QueuedConnection);
    m_frames.aheadInStore = false;
    QPainter painter(this);
    if (m_blanked || (m_frames.shown.isNull() && !m_countdown)) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect area = m_countdown ? letterboxed(boxShape) : pictureArea(m_frames.shown);
    // Black beside the picture, never over it: the paint stays one copy.
    const QRegion bars = QRegion(rect()) - QRegion(area);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
        return;
    }
    if (m_frames.shown.image().deviceIndependentSize().toSize() != area.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform); // resized since it was rendered
    painter.drawImage(area, m_frames.shown.image());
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
