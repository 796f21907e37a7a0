#include "ui/frames/prepared_frame.h"

#include "core/frames.h"
#include "ui/frames/frame_painting.h"
#include "ui/frames/frame_source.h"
#include "ui/frames/palette_scaling.h"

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
        // shares the source's pixels; the small one shrinks them smoothly,
        // once, straight from their 8-bit pixels, without a full-size 32-bit
        // copy. A larger screen's display window enlarges them.
        const QImage& picture = source.picture();
        if (picture.size() == size)
            m_image = picture;
        else if (canShrinkFromPalette(picture, size))
            m_image = shrinkFromPalette(picture, size);
        else
            m_image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    if (m_frame.certainMark) {
        QPainter painter(&m_image);
        paintCertainMark(painter, QRect(QPoint(), m_image.deviceIndependentSize().toSize()));
    }
}

} // namespace yomiban
