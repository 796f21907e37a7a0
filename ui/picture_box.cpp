#include "ui/picture_box.h"

#include "ui/frame_painting.h"
#include "ui/frame_source.h"
#include "ui/paint_ahead.h"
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

QSize PictureBox::renderSize() const
{
    return contentsRect().size() * devicePixelRatioF();
}

PreparedFrame PictureBox::render(const FrameSource& source) const
{
    return {source, renderSize(), devicePixelRatioF(), palette().color(QPalette::Window)};
}

void PictureBox::showFrame(const Frame& frame)
{
    showSource(FrameSource(frame));
}

void PictureBox::showSource(const FrameSource& source)
{
    m_countdown.reset();
    renderAnew(m_frames.shown, [&] { return render(source); });
    repaint();
}

void PictureBox::showCountdown(const Countdown::View& view)
{
    m_countdown = view;
    repaint();
}

void PictureBox::prepare(const FrameSource& source)
{
    m_frames.prepare([&] { return render(source); });
    paintAhead();
}

QRect PictureBox::areaInWindow() const
{
    return {mapTo(window(), contentsRect().topLeft()), contentsRect().size()};
}

void PictureBox::paintAhead()
{
    // Any paint of the box before the tick (an expose, say) puts the shown
    // frame back and the tick paints as usual.
    m_frames.aheadInStore = !m_frames.prepared.isNull() && fits(m_frames.prepared) &&
                            yomiban::paintAhead(*this, areaInWindow(), m_frames.prepared.image());
}

bool PictureBox::showPrepared(const Frame& frame)
{
    if (m_frames.prepared.frame() != frame || m_frames.prepared.isNull() ||
        !fits(m_frames.prepared))
        return false;
    m_countdown.reset();
    if (m_frames.promote())
        flushPaintedAhead(*this, areaInWindow());
    else
        repaint();
    return true;
}

QString PictureBox::picturePath() const
{
    const auto& picture = m_frames.shown.frame().picture;
    return picture ? toQString(*picture) : QString();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The whole window is painted anew at its new size.
    m_frames.aheadInStore = false;
    // A new size (another preset) renders both frames anew, once, from their
    // files: the sources were let go once scaled.
    if (!fits(m_frames.shown)) {
        const Frame shown = m_frames.shown.frame();
        renderAnew(m_frames.shown, [&] { return render(FrameSource(shown)); });
    }
    if (!m_frames.prepared.frame().isEmpty() && !fits(m_frames.prepared)) {
        const Frame next = m_frames.prepared.frame();
        m_frames.prepare([&] { return render(FrameSource(next)); });
    }
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    // The shown frame goes back into the store, and out to the window system
    // once this paint is done; the prepared one is painted ahead again after.
    if (m_frames.aheadInStore || !m_frames.prepared.isNull())
        QMetaObject::invokeMethod(this, &PictureBox::paintAhead, Qt::QueuedConnection);
    m_frames.aheadInStore = false;
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_countdown) {
        paintCountdown(painter, area, *m_countdown);
        return;
    }
    if (m_frames.shown.isNull()) {
        painter.fillRect(area, palette().color(QPalette::Window));
        return;
    }
    if (fits(m_frames.shown)) {
        painter.drawImage(area.topLeft(), m_frames.shown.image());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_frames.shown.image());
}

} // namespace yomiban
