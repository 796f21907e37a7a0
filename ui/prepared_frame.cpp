#include "ui/prepared_frame.h"

#include "core/frames.h"
#include "ui/frame_painting.h"
#include "ui/frame_source.h"
#include "ui/palette_scaling.h"

#include <QPainter>

namespace yomiban {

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
            QPainter painter(&m_image);
            paintFrameName(painter, QRect(QPoint(), m_image.deviceIndependentSize().toSize()),
                           source.name());
        }
    }
    m_image.setDevicePixelRatio(pixelRatio);
}

} // namespace yomiban
