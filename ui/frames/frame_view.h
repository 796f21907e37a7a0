#pragma once

#include "core/countdown.h"
#include "core/frame.h"

#include <vector>

namespace yomiban {

class FrameSource;

// A place where the reading is shown: the picture box, the display window and
// any later view. The presenter (FramePresenter) drives every view through
// this, the same steps in the same tick.
class FrameView
{
public:
    virtual ~FrameView() = default;

    // Makes `source` ready at this view's own size, ahead of its tick, and
    // paints it ahead where the view can; it replaces what was prepared.
    virtual void prepare(const FrameSource& source) = 0;
    // Whether `frame` is prepared and still fits the view.
    virtual bool hasPrepared(const Frame& frame) const = 0;
    // Shows the prepared frame when it is `frame`; false, changing nothing,
    // otherwise.
    virtual bool showPrepared(const Frame& frame) = 0;
    // Shows a frame that was not prepared, from its picture read now.
    virtual void showSource(const FrameSource& source) = 0;
    // The frames after the prepared one and how long a frame without a hold
    // stays, for a view that must know them ahead; most need not.
    virtual void prepareAfter(const std::vector<Frame>& /*frames*/, int /*intervalMs*/) {}
    // Lets go of the prepared frame (the reading stopped).
    virtual void dropPrepared() = 0;
    // Shows the memorisation countdown until the next frame.
    virtual void showCountdown(const Countdown::View& view) = 0;
    // Marks the reading as paused (中断) over whatever is shown, so that the
    // players know the reader stopped rather than broke, or takes the mark
    // away again; 再開 takes it away before the next frame.
    virtual void showPaused(bool paused) = 0;
};

} // namespace yomiban
