#pragma once

#include "core/frame.h"
#include "core/text_list.h"

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// The folder beside the program that holds every picture and the test deck.
inline constexpr std::string_view pictureFolderName = "50";
inline constexpr std::string_view testDeckName = "TEST.krt";
inline constexpr std::string_view pictureSuffix = ".bmp";

// Frames with a fixed role.
namespace frame {
inline constexpr std::string_view title = "題";
inline constexpr std::string_view start = "始";
inline constexpr std::string_view end = "終";
inline constexpr std::string_view blank = "、";
inline constexpr std::string_view firstBeat = "壱";
inline constexpr std::string_view secondBeat = "弐";
inline constexpr std::string_view next = "次";
} // namespace frame

// Cuts a card into morae: every character starts a new mora, except that the
// small kana ゃゅょぁぃぅぇぉ join the mora before them. Stops after
// `maxMorae`, so that a huge card costs no more than the part of it that is shown.
std::vector<std::string> cutMorae(std::string_view card,
                                  std::size_t maxMorae = std::numeric_limits<std::size_t>::max());

// The number of morae cutMorae would give, without building them.
std::size_t countMorae(std::string_view card);

// A frame name can become a file name only if it cannot reach outside the
// picture folder and shows as what it is: no separators, no drive colon, no
// control characters (C0, DEL, C1) and no bidirectional overrides or isolates.
bool isSafeFrameName(std::string_view frameName);

// programFolder/50/<frameName>.bmp. Throws std::invalid_argument for a name
// that is not safe.
std::filesystem::path picturePath(const std::filesystem::path& programFolder,
                                  std::string_view frameName);

// The frame called `frameName`: with its picture path when the name is safe,
// else without one, so that it is drawn as its name and never opened.
Frame makeFrame(const std::filesystem::path& programFolder, std::string_view frameName);

// Every frame the deck's cards can show, each once: the fixed frames, then
// each mora in the order it first comes. A page fetches their pictures before
// they are due.
std::vector<std::string> deckFrameNames(const TextList& deck);

// Appends the mora lines (each ended by CR LF) to `txtCard` and the frames of
// the card to `lstCard`: the count-in, each mora after a blank (a comma mora is
// its own blank), then a blank and "次". A card too long for the frame list is
// cut short so that it still ends with "次".
void buildFrames(std::string_view card, const std::filesystem::path& programFolder,
                 FrameList& lstCard, std::string& txtCard);

} // namespace yomiban
