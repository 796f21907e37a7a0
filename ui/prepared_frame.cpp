#include "ui/prepared_frame.h"

#include "core/frames.h"
#include "ui/fonts.h"
#include "ui/frame_source.h"
#include "ui/palette_scaling.h"

#include <QFontMetrics>
#include <QPainter>

namespace yomiban {

namespace {

// Draws `name` as large as fits within the middle eight tenths of the image.
void drawName(QImage& image, const QString& name)
{
    const QRect area(QPoint(), image.deviceIndependentSize().toSize());
    const QRect target = area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10,
                                       -area.height() / 10);
    QFont font = gothicFont(12);
    int pixelSize = std::max(1, target.height());
    for (; pixelSize > 8; pixelSize = pixelSize * 9 / 10) {
        font.setPixelSize(pixelSize);
        const QSize needed = QFontMetrics(font).size(Qt::TextSingleLine, name);
        if (needed.width() <= target.width() && needed.height() <= target.height())
            break;
    }
    font.setPixelSize(pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(target, Qt::AlignCenter, name);
}

} // namespace

PreparedFrame::PreparedFrame(const FrameSource& source, QSize size, qreal pixelRatio,
                             const QColor& clearColour)
    : m_frame(source.frame()), m_fromPicture(!source.picture().isNull())
{
    if (size.isEmpty())
        return;
    if (m_fromPicture) {
        // The pictures are drawn at the large layout's size, so that preset
        // shares the source's pixels; the small one shrinks them smoothly, once.
        m_image =
            source.picture().size() == size
                ? source.picture()
                : source.picture().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (m_image.format() != QImage::Format_RGB32)
            m_image.convertTo(QImage::Format_RGB32);
    } else {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(m_frame.isEmpty() ? clearColour : QColor(Qt::white));
        if (!m_frame.isEmpty() &&
            source.name() != QString::fromUtf8(frame::blank.data(), frame::blank.size())) {
            // The font sizes are in the image's logical pixels.
            m_image.setDevicePixelRatio(pixelRatio);
            drawName(m_image, source.name());
        }
    }
    m_image.setDevicePixelRatio(pixelRatio);
}

} // namespace yomiban
