#include "ui/frames/frame_source.h"

#include "ui/system/program_paths.h"

#include <QPainter>

namespace yomiban {

FrameSource::FrameSource(Frame frame) : m_frame(std::move(frame))
{
    if (!m_frame.picture)
        return;
    QImage picture(toQString(*m_frame.picture));
    if (picture.isNull() || picture.format() == QImage::Format_RGB32 ||
        (picture.format() == QImage::Format_Indexed8 && !picture.hasAlphaChannel())) {
        m_picture = std::move(picture);
    } else if (!picture.hasAlphaChannel()) {
        m_picture = std::move(picture).convertToFormat(QImage::Format_RGB32);
    } else {
        // A picture of the user's with see-through parts shows them white, as
        // the box's own background is.
        m_picture = QImage(picture.size(), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        QPainter(&m_picture).drawImage(0, 0, picture);
    }
}

} // namespace yomiban
