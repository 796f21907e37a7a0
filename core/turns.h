#pragma once

#include "core/frame.h"
#include "core/text_list.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yomiban {

// The competitive reading. A game opens with the 序歌; every turn then reads
// the previous card's lower verse, holds its last sound (余韻), pauses (間),
// reads the next card's upper verse and stops while the players take the card.
// The lower verse tells the players when the next card begins: it plays the
// part of the classic count-in, which stands in for it where there is none.

// Read as the cards are written: kana as read aloud, the verses joined by "、".
inline constexpr std::string_view openingPoem =
    "なにわづにさくやこのはな、ふゆごもりいまをはるべとさくやこのはな";

struct CompetitiveSettings
{
    // The longest 余韻, 間 or turn gap: the dialog takes no more, and the reader
    // waits no longer whatever a settings file holds.
    static constexpr int maxMilliseconds = 10000;

    int lingerMs = 3000;  // 余韻: the last sound of a lower verse
    int pauseMs = 1000;   // 間: the blank before the next upper verse
    int turnGapMs = 3000; // with Auto, the wait between turns
    bool openingPoem = true;
    // 暗記時間 before a match: 15 minutes; the dialog sets whole minutes, 1 to 30.
    int memoriseSeconds = 15 * 60;

    friend bool operator==(const CompetitiveSettings&, const CompetitiveSettings&) = default;
};

// A hold, or Auto's gap between turns, as the timer waits it: at least the
// shortest interval the timer has, at most CompetitiveSettings::maxMilliseconds
// whatever the settings hold.
int holdOf(int milliseconds);

// A card's verses: the text before its first "、" and the text after it. A card
// without one is all upper verse.
struct Verses
{
    std::string_view upper;
    std::string_view lower;
};
Verses splitVerses(std::string_view card);

// One turn of the competitive reading: `previous` is the card whose upper verse
// the last turn read (none for the first turn), `next` the card to read now
// (none once the deck is finished).
struct Turn
{
    std::optional<std::string_view> previous;
    std::optional<std::string_view> next;
};

// Appends the turn's frames to `lstCard` and their morae to `txtCard`:
// - first turn: with the opening poem, its upper verse, its lower verse twice,
//   the second time with 余韻 and 間; else the count-in; then the card's upper
//   verse, a blank and "次";
// - later turns: the previous lower verse, 余韻 and 間 (or the count-in when
//   the previous card has no lower verse), the next upper verse, a blank, "次";
// - last turn: the previous lower verse with 余韻, then "終".
// Each mora follows a blank, as in a classic card. Verses too long for the
// frame list are cut short so that the turn still ends as it should.
void buildTurn(const Turn& turn, const CompetitiveSettings& settings,
               const std::filesystem::path& programFolder, FrameList& lstCard,
               std::string& txtCard);

// The average number of morae of the deck's upper and lower verses.
struct VerseLengths
{
    double upper = 0;
    double lower = 0;
};
VerseLengths averageVerseMorae(const TextList& deck);

// The reading speed at which an upper verse of `upperMorae` morae (a blank and
// a picture each) takes `milliseconds`, within 1–3000; nothing for no morae.
std::optional<int> speedForUpperVerse(double upperMorae, int milliseconds);

} // namespace yomiban
