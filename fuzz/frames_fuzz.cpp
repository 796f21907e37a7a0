// The frame builder on any text, valid UTF-8 or not. The frames keep their
// shape: the count-in 、 壱 弐, then each mora after a blank (the comma mora is
// its own blank), then 、 次, never more than 32767 frames; the morae are the
// card from its start, all of it unless the list is full; the mora buffer
// holds them one a line; and every picture lies directly in the picture folder.

#include "core/frames.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

using namespace yomiban;
using yomiban::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view card(reinterpret_cast<const char*>(data), size);
    FrameList lstCard;
    std::string txtCard;
    buildFrames(card, yomiban::fuzz::programFolder(), lstCard, txtCard);

    const std::vector<Frame>& frames = lstCard.entries();
    require(frames.size() >= 5 && frames.size() <= TextList::maxSize, "a frame list of bad size");
    require(frames[0].name == frame::blank && frames[1].name == frame::firstBeat &&
                frames[2].name == frame::secondBeat,
            "no count-in");
    const std::size_t close = frames.size() - 2;
    require(frames[close].name == frame::blank && frames[close + 1].name == frame::next,
            "the frames do not end with 、 次");

    // Between count-in and close: a blank and a mora, or a lone blank for the comma mora.
    std::string shown;
    std::string expectedTxt;
    int morae = 0;
    for (std::size_t i = 3; i < close;) {
        require(frames[i].name == frame::blank, "a mora without a blank before it");
        const bool commaMora = i + 1 == close || frames[i + 1].name == frame::blank;
        const std::string& mora = commaMora ? frames[i].name : frames[i + 1].name;
        require(!mora.empty(), "an empty mora");
        shown += mora;
        expectedTxt += mora;
        expectedTxt += "\r\n";
        ++morae;
        i += commaMora ? 1 : 2;
    }
    require(card.starts_with(shown), "the morae are not the card from its start");
    // Cut short only at as many morae as fit with a blank each.
    require(shown.size() == card.size() || morae == (TextList::maxSize - 5) / 2,
            "the card was cut short with room left");
    require(txtCard == expectedTxt, "the mora buffer differs from the morae shown");
    yomiban::fuzz::requireSafePictures(lstCard);
    return 0;
}
