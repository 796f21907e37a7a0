#include "ui/picture_box.h"

#include "ui/frame_source.h"
#include "ui/program_paths.h"

#include <QBackingStore>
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
    // The frame shown before goes first, so that no more than two are held.
    m_shown = PreparedFrame();
    m_shown = render(FrameSource(frame));
    repaint();
}

void PictureBox::prepare(const FrameSource& source)
{
    m_prepared = PreparedFrame();
    m_prepared = render(source);
    readyBackingStore();
}

void PictureBox::readyBackingStore()
{
    // On X11 the window's backing store is shared memory that the X server
    // reads the last frame from; before the box is painted again, the store
    // waits for the server to be done with it, a round trip to the server.
    // Getting the box's area ready for painting now moves that wait off the
    // tick. A see-through window's store would clear the area instead.
    QBackingStore* store = backingStore();
    if (!store || !isVisible() || window()->testAttribute(Qt::WA_TranslucentBackground))
        return;
    const QRegion area(QRect(mapTo(window(), QPoint()), size()));
    store->beginPaint(area);
    store->endPaint();
}

bool PictureBox::showPrepared(const Frame& frame)
{
    if (m_prepared.frame() != frame || m_prepared.isNull() || !fits(m_prepared))
        return false;
    m_shown = std::move(m_prepared);
    m_prepared = PreparedFrame();
    repaint();
    return true;
}

QString PictureBox::picturePath() const
{
    const auto& picture = m_shown.frame().picture;
    return picture ? toQString(*picture) : QString();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A new size (another preset) renders both frames anew, once, from their
    // files: the sources were let go once scaled.
    if (!fits(m_shown)) {
        const Frame shown = m_shown.frame();
        m_shown = PreparedFrame();
        m_shown = render(FrameSource(shown));
    }
    if (!m_prepared.frame().isEmpty() && !fits(m_prepared)) {
        const Frame next = m_prepared.frame();
        m_prepared = PreparedFrame();
        m_prepared = render(FrameSource(next));
    }
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_shown.isNull()) {
        painter.fillRect(area, palette().color(QPalette::Window));
        return;
    }
    if (fits(m_shown)) {
        painter.drawImage(area.topLeft(), m_shown.image());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_shown.image());
}

} // namespace yomiban
