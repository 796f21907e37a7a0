#pragma once

#include "core/frame.h"

#include <QImage>
#include <QString>

namespace yomiban {

// A frame's picture, read from disk and decoded once, for every view that
// shows the frame: each view scales its own copy from it (PreparedFrame) and
// the source can go as soon as they have. Pictures are kept as 32-bit pixels,
// which paint and scale about twice as fast as the 8-bit palette they are
// stored in.
class FrameSource
{
public:
    // Reads the frame's picture; a frame without one, or whose file cannot be
    // read, has a null picture and is drawn as its name.
    explicit FrameSource(Frame frame);

    const Frame& frame() const { return m_frame; }
    const QImage& picture() const { return m_picture; }
    QString name() const { return QString::fromStdString(m_frame.name); }

private:
    Frame m_frame;
    QImage m_picture;
};

} // namespace yomiban
