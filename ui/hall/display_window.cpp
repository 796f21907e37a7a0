#include "ui/hall/display_window.h"

#include "ui/frames/frame_painting.h"
#include "ui/frames/frame_source.h"
#include "ui/system/object_names.h"

#include <QKeyEvent>
#include <QPainter>

namespace yomiban {

namespace {

// The proportions of the picture box, for frames drawn without a picture.
const QSize boxShape(720, 671);

} // namespace

DisplayWindow::DisplayWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_slots(*this, [this] { return aheadArea(); })
{
    setObjectName(QLatin1String(objectName::displayWindow));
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

QRect DisplayWindow::aheadArea() const
{
    // Only where the shown picture is (or over black), at the size the frame
    // was rendered for: the black bars beside it stay as they are.
    const PreparedFrame& prepared = m_slots.prepared();
    if (m_blanked || m_countdown || prepared.isNull())
        return {};
    const QRect area = pictureArea(prepared);
    if (area.size() != prepared.image().deviceIndependentSize().toSize() ||
        (!m_slots.shown().isNull() && pictureArea(m_slots.shown()) != area))
        return {};
    return area;
}

void DisplayWindow::prepare(const FrameSource& source)
{
    m_slots.prepare([&] { return render(source); });
}

bool DisplayWindow::hasPrepared(const Frame& frame) const
{
    return !m_slots.prepared().isNull() && m_slots.prepared().frame() == frame;
}

bool DisplayWindow::showPrepared(const Frame& frame)
{
    if (!hasPrepared(frame))
        return false;
    m_countdown.reset();
    m_slots.showPrepared();
    return true;
}

void DisplayWindow::showSource(const FrameSource& source)
{
    m_slots.showAnew([&] { return render(source); });
    m_countdown.reset();
    repaint();
}

void DisplayWindow::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    repaint();
}

void DisplayWindow::showPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    repaint();
    // The paint put the shown frame back over a frame painted ahead.
    m_slots.paintAhead();
}

void DisplayWindow::setBlanked(bool blanked)
{
    m_blanked = blanked;
    repaint();
}

void DisplayWindow::paintEvent(QPaintEvent* /*event*/)
{
    m_slots.widgetPainted();
    QPainter painter(this);
    const PreparedFrame& shown = m_slots.shown();
    if (m_blanked) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (shown.isNull() && !m_countdown) {
        painter.fillRect(rect(), Qt::black);
        if (m_paused)
            paintPausedMark(painter, letterboxed(boxShape));
        return;
    }
    const QRect area = m_countdown ? letterboxed(boxShape) : pictureArea(shown);
    // Black beside the picture, never over it: the paint stays one copy.
    const QRegion bars = QRegion(rect()) - QRegion(area);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
        return;
    }
    if (shown.image().deviceIndependentSize().toSize() != area.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform); // resized since it was rendered
    painter.drawImage(area, shown.image());
    if (m_paused)
        paintPausedMark(painter, area);
}

void DisplayWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F11:
        toggleFullScreen();
        return;
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        return;
    default:
        emit keyPressed(event->keyCombination());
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
