#pragma once

#include "core/frame.h"

#include <QImage>
#include <QString>

namespace yomiban {

// A frame's picture, read from disk and decoded once, for every view that
// shows the frame: each view scales its own copy from it (PreparedFrame) and
// the source can go as soon as they have. An 8-bit palette picture (as the
// shipped ones are) stays as it was read, a quarter of the size of 32-bit
// pixels; each view turns it into 32-bit pixels at its own size, which paint
// about twice as fast. Other pictures become 32-bit pixels at once.
class FrameSource
{
public:
    // Reads the frame's picture; a frame without one, or whose file cannot be
    // read, has a null picture and is drawn as its name.
    explicit FrameSource(Frame frame);

    const Frame& frame() const { return m_frame; }
    // 8-bit with a palette or 32-bit RGB; null when there is none.
    const QImage& picture() const { return m_picture; }
    QString name() const { return QString::fromStdString(m_frame.name); }

private:
    Frame m_frame;
    QImage m_picture;
};

} // namespace yomiban
