#include "ui/frames/picture_box.h"

#include "ui/frames/frame_painting.h"
#include "ui/frames/frame_source.h"
#include "ui/system/program_paths.h"

#include <QPainter>

namespace yomiban {

PictureBox::PictureBox(QWidget* parent)
    : QFrame(parent),
      m_slots(*this, [this] { return fits(m_slots.prepared()) ? areaInWindow() : QRect(); })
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

QSize PictureBox::renderSize() const
{
    return contentsRect().size() * devicePixelRatioF();
}

PreparedFrame PictureBox::render(const FrameSource& source) const
{
    return {source, renderSize(), devicePixelRatioF(), palette().color(QPalette::Window)};
}

void PictureBox::showSource(const FrameSource& source)
{
    m_countdown.reset();
    m_slots.showAnew([&] { return render(source); });
    repaint();
}

void PictureBox::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    repaint();
}

void PictureBox::showPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    repaint();
    // The paint put the shown frame back over a frame painted ahead (after
    // 再開, the next one): paint it ahead again before its tick.
    m_slots.paintAhead();
}

void PictureBox::prepare(const FrameSource& source)
{
    m_slots.prepare([&] { return render(source); });
}

QRect PictureBox::areaInWindow() const
{
    return {mapTo(window(), contentsRect().topLeft()), contentsRect().size()};
}

bool PictureBox::hasPrepared(const Frame& frame) const
{
    const PreparedFrame& prepared = m_slots.prepared();
    return !prepared.isNull() && prepared.frame() == frame && fits(prepared);
}

bool PictureBox::showPrepared(const Frame& frame)
{
    if (!hasPrepared(frame))
        return false;
    m_countdown.reset();
    m_slots.showPrepared();
    return true;
}

QString PictureBox::picturePath() const
{
    const auto& picture = m_slots.shown().frame().picture;
    return picture ? toQString(*picture) : QString();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The whole window is painted anew at its new size.
    m_slots.widgetResized();
    // A new size (another preset) renders both frames anew, once, from their
    // files: the sources were let go once scaled.
    if (!fits(m_slots.shown())) {
        const Frame shown = m_slots.shown().frame();
        m_slots.showAnew([&] { return render(FrameSource(shown)); });
    }
    if (!m_slots.prepared().frame().isEmpty() && !fits(m_slots.prepared())) {
        const Frame next = m_slots.prepared().frame();
        // Painted ahead after the paint that the new size brings.
        m_slots.renderPrepared([&] { return render(FrameSource(next)); });
    }
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    m_slots.widgetPainted();
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
        return;
    }
    const PreparedFrame& shown = m_slots.shown();
    if (shown.isNull()) {
        painter.fillRect(area, palette().color(QPalette::Window));
    } else if (fits(shown)) {
        painter.drawImage(area.topLeft(), shown.image());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, shown.image());
    }
    if (m_paused)
        paintPausedMark(painter, area);
}

} // namespace yomiban
