#pragma once

#include "core/frame.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace yomiban {

class FrameSource;

// A frame as one view shows it: its picture scaled to the view's inside size,
// or its name drawn there, rendered ahead of its tick so that painting it is a
// plain copy of pixels of the same size.
class PreparedFrame
{
public:
    PreparedFrame() = default;
    // Renders `source` at `size` device pixels for a screen of `pixelRatio`;
    // `clearColour` is the background shown for the empty frame.
    PreparedFrame(const FrameSource& source, QSize size, qreal pixelRatio,
                  const QColor& clearColour);

    bool isNull() const { return m_image.isNull(); }
    const Frame& frame() const { return m_frame; }
    // Whether the frame is drawn from its picture file (not from its name).
    bool fromPicture() const { return m_fromPicture; }
    const QImage& image() const { return m_image; }
    // The size in device pixels it was rendered at.
    QSize size() const { return m_image.size(); }

private:
    Frame m_frame;
    QImage m_image;
    bool m_fromPicture = false;
};

// Puts `render()` in `frame`. The old frame goes first, so that no more than
// two frames are held while the new one is made.
template <typename Render> void renderAnew(PreparedFrame& frame, Render render)
{
    frame = PreparedFrame();
    frame = render();
}

} // namespace yomiban
