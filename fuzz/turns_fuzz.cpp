// The competitive turn builder on any previous and next card and any timings,
// even those the settings dialog refuses. A turn ends with 、 次, or with 終
// when there is no next card; a first turn without the 序歌 opens with the
// count-in; it never holds more than 32767 frames; every hold is one of the
// timings kept within 1–10000 ms, or 0 for a frame at the reading speed; and
// every picture lies directly in the picture folder.
//
// The input: a byte of flags (a previous card, a next card, the 序歌), 余韻 and
// 間 as 32-bit numbers, the length of the previous card in 16 bits, the
// previous card, and the next card as the rest.

#include "core/frames.h"
#include "core/turns.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace yomiban;
using yomiban::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    yomiban::fuzz::InputBytes input(data, size);
    const std::uint8_t flags = input.byte();
    CompetitiveSettings settings;
    settings.openingPoem = (flags & 4) != 0;
    settings.lingerMs = input.int32();
    settings.pauseMs = input.int32();
    const std::string_view previous = input.take(input.uint16());
    const std::string_view next = input.rest();
    Turn turn;
    if ((flags & 1) != 0)
        turn.previous = previous;
    if ((flags & 2) != 0)
        turn.next = next;

    FrameList lstCard;
    std::string txtCard;
    buildTurn(turn, settings, yomiban::fuzz::programFolder(), lstCard, txtCard);

    const std::vector<Frame>& frames = lstCard.entries();
    require(!frames.empty() && frames.size() <= TextList::maxSize, "a frame list of bad size");
    if (turn.next) {
        require(frames.size() >= 2 && frames[frames.size() - 2].name == frame::blank &&
                    frames.back().name == frame::next,
                "a turn with a next card does not end with 、 次");
    } else {
        require(frames.back().name == frame::end, "the last turn does not end with 終");
    }
    if (turn.next && !turn.previous && !settings.openingPoem) {
        require(frames.size() >= 3 && frames[0].name == frame::blank &&
                    frames[1].name == frame::firstBeat && frames[2].name == frame::secondBeat,
                "a first turn without the 序歌 has no count-in");
    }

    const auto heldFor = [](int milliseconds) {
        return std::clamp(milliseconds, 1, CompetitiveSettings::maxMilliseconds);
    };
    for (const Frame& frame : frames) {
        require(frame.hold >= 0 && frame.hold <= CompetitiveSettings::maxMilliseconds,
                "a hold outside 0–10000 ms");
        require(frame.hold == 0 || frame.hold == heldFor(settings.lingerMs) ||
                    frame.hold == heldFor(settings.pauseMs),
                "a hold that is neither the 余韻 nor the 間");
    }
    yomiban::fuzz::requireSafePictures(lstCard);
    return 0;
}
