#include "core/frames.h"

#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

namespace yomiban {

namespace {

constexpr std::array<std::string_view, 8> smallKana = {"ゃ", "ゅ", "ょ", "ぁ",
                                                       "ぃ", "ぅ", "ぇ", "ぉ"};

bool isSmallKana(std::string_view character)
{
    return std::find(smallKana.begin(), smallKana.end(), character) != smallKana.end();
}

} // namespace

std::vector<std::string> cutMorae(std::string_view card, std::size_t maxMorae)
{
    std::vector<std::string> morae;
    for (std::size_t pos = 0; pos < card.size();) {
        // A byte that starts no valid character stands alone rather than being lost.
        const std::size_t length = std::max<std::size_t>(1, utf8CharLength(card, pos));
        const std::string_view character = card.substr(pos, length);
        if (!morae.empty() && isSmallKana(character)) {
            morae.back() += character;
        } else {
            if (morae.size() == maxMorae)
                break;
            morae.emplace_back(character);
        }
        pos += length;
    }
    return morae;
}

std::size_t countMorae(std::string_view card)
{
    std::size_t morae = 0;
    for (std::size_t pos = 0; pos < card.size();) {
        const std::size_t length = std::max<std::size_t>(1, utf8CharLength(card, pos));
        if (morae == 0 || !isSmallKana(card.substr(pos, length)))
            ++morae;
        pos += length;
    }
    return morae;
}

namespace {

bool isForbiddenInFileName(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool bidiControl = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return control || bidiControl || c == '/' || c == '\\' || c == ':';
}

} // namespace

bool isSafeFrameName(std::string_view frameName)
{
    for (std::size_t pos = 0; pos < frameName.size();) {
        const std::size_t length = utf8CharLength(frameName, pos);
        if (length == 0 || isForbiddenInFileName(codePointAt(frameName, pos, length)))
            return false;
        pos += length;
    }
    return true;
}

std::filesystem::path picturePath(const std::filesystem::path& programFolder,
                                  std::string_view frameName)
{
    if (!isSafeFrameName(frameName))
        throw std::invalid_argument("frame name cannot be a file name");
    std::string fileName(frameName);
    fileName += pictureSuffix;
    return programFolder / pathFromUtf8(pictureFolderName) / pathFromUtf8(fileName);
}

Frame makeFrame(const std::filesystem::path& programFolder, std::string_view frameName)
{
    Frame frame{std::string(frameName), std::nullopt};
    if (isSafeFrameName(frameName))
        frame.picture = picturePath(programFolder, frameName);
    return frame;
}

std::vector<std::string> deckFrameNames(const TextList& deck)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> known;
    const auto add = [&](std::string_view name) {
        if (known.emplace(name).second)
            names.emplace_back(name);
    };
    for (const std::string_view name : {frame::title, frame::start, frame::end, frame::blank,
                                        frame::firstBeat, frame::secondBeat, frame::next})
        add(name);
    for (std::int32_t i = 0; i < deck.size(); ++i) {
        for (const std::string& mora : cutMorae(deck.at(i)))
            add(mora);
    }
    return names;
}

void buildFrames(std::string_view card, const std::filesystem::path& programFolder,
                 FrameList& lstCard, std::string& txtCard)
{
    // Count-in (3 frames) and close (2 frames) always fit; each mora takes at most 2.
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, TextList::maxSize - lstCard.size() - 5) / 2);
    const std::vector<std::string> morae = cutMorae(card, room);

    const auto add = [&](std::string_view name) { lstCard.append(makeFrame(programFolder, name)); };
    add(frame::blank);
    add(frame::firstBeat);
    add(frame::secondBeat);
    for (const std::string& mora : morae) {
        txtCard += mora;
        txtCard += "\r\n";
        if (mora != frame::blank)
            add(frame::blank);
        add(mora);
    }
    add(frame::blank);
    add(frame::next);
}

} // namespace yomiban
