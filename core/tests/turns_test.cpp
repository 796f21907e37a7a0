#include "core/turns.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// Frames written as their names, with "@hold" for a held frame.
Strings framesOf(const Turn& turn, const CompetitiveSettings& settings = {})
{
    FrameList lstCard;
    std::string txtCard;
    buildTurn(turn, settings, "/opt/reader", lstCard, txtCard);
    Strings frames;
    for (const Frame& frame : lstCard.entries())
        frames.push_back(frame.hold ? frame.name + "@" + std::to_string(frame.hold) : frame.name);
    return frames;
}

// A verse of one-character morae as it is shown: a blank before each mora.
Strings verse(const std::u32string& morae, const std::string& lastHold = "")
{
    Strings frames;
    for (char32_t mora : morae) {
        std::string utf8;
        // Every kana here is three bytes in UTF-8.
        utf8 += static_cast<char>(0xE0 | (mora >> 12));
        utf8 += static_cast<char>(0x80 | ((mora >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (mora & 0x3F));
        frames.push_back("、");
        frames.push_back(utf8);
    }
    frames.back() += lastHold;
    return frames;
}

Strings join(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(Verses, TheFirstCommaSeparatesUpperAndLowerVerse)
{
    const struct
    {
        std::string card;
        std::string upper;
        std::string lower;
    } cases[] = {
        {"あきのたの、わがころも", "あきのたの", "わがころも"},
        {"あい", "あい", ""}, // no comma: all upper verse
        {"あ、い、う", "あ", "い、う"},
        {"、い", "", "い"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const Verses verses = splitVerses(c.card);
        EXPECT_EQ(verses.upper, c.upper) << c.card;
        EXPECT_EQ(verses.lower, c.lower) << c.card;
    }
}

TEST(Turns, EachTurnReadsTheLowerVerseBeforeTheNextUpperVerse)
{
    CompetitiveSettings noPoem;
    noPoem.openingPoem = false;
    CompetitiveSettings noHolds;
    noHolds.lingerMs = 0;
    noHolds.pauseMs = 0;
    const struct
    {
        const char* name;
        Turn turn;
        CompetitiveSettings settings;
        Strings frames;
    } cases[] = {
        {"first turn, with the 序歌",
         {std::nullopt, "あい、うえ"},
         {},
         join({verse(U"なにわづにさくやこのはな"),
               verse(U"ふゆごもりいまをはるべとさくやこのはな"),
               verse(U"ふゆごもりいまをはるべとさくやこのはな", "@3000"),
               {"、@1000"},
               verse(U"あい"),
               {"、", "次"}})},
        {"first turn, without the 序歌: the count-in",
         {std::nullopt, "あい、うえ"},
         noPoem,
         {"、", "壱", "弐", "、", "あ", "、", "い", "、", "次"}},
        {"a turn between two cards",
         {"あい、うえ", "かき、くけ"},
         {},
         {"、", "う", "、", "え@3000", "、@1000", "、", "か", "、", "き", "、", "次"}},
        {"a hold of 0 ms lasts the shortest interval",
         {"あい、うえ", "かき、くけ"},
         noHolds,
         {"、", "う", "、", "え@1", "、@1", "、", "か", "、", "き", "、", "次"}},
        {"the previous card has no lower verse: the count-in",
         {"あい", "かき、くけ"},
         {},
         {"、", "壱", "弐", "、", "か", "、", "き", "、", "次"}},
        {"the last turn", {"かき、くけ", std::nullopt}, {}, {"、", "く", "、", "け@3000", "終"}},
        {"the last turn of a card with no lower verse", {"かき", std::nullopt}, {}, {"終"}},
        {"small kana and a comma inside the lower verse",
         {"あ、きゃ、く", "か"},
         {},
         {"、", "きゃ", "、", "、", "く@3000", "、@1000", "、", "か", "、", "次"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framesOf(c.turn, c.settings), c.frames) << c.name;
}

TEST(Turns, AHugeVerseIsCutSoThatTheTurnStillEnds)
{
    std::string lower;
    for (int i = 0; i < 20000; ++i)
        lower += "う";
    // A turn only views its cards: the card must outlive it.
    const std::string card = "あ、" + lower;
    for (const Turn& turn :
         {Turn{card, "か、き"}, Turn{card, std::nullopt}, Turn{std::nullopt, lower}}) {
        FrameList lstCard;
        std::string txtCard;
        buildTurn(turn, {}, "/opt/reader", lstCard, txtCard);
        EXPECT_LE(lstCard.size(), TextList::maxSize);
        EXPECT_EQ(lstCard.entries().back().name, turn.next ? "次" : "終");
    }
}

TEST(Turns, PresetSpeedFromTheAverageUpperVerse)
{
    TextList deck;
    deck.append("あいう、えお");   // 3 and 2 morae
    deck.append("かきくけこ、さ"); // 5 and 1
    deck.append("しゃしゅ");       // 2 and none
    const VerseLengths lengths = averageVerseMorae(deck);
    EXPECT_DOUBLE_EQ(lengths.upper, 10.0 / 3);
    EXPECT_DOUBLE_EQ(lengths.lower, 1.0);
    EXPECT_EQ(speedForUpperVerse(lengths.upper, 6000), 900); // 6000 / (2 × 10/3)
    EXPECT_EQ(speedForUpperVerse(17, 5000), 147);
    EXPECT_EQ(speedForUpperVerse(0.5, 6000), 3000); // the slowest speed at most
    EXPECT_EQ(speedForUpperVerse(0, 6000), std::nullopt);
    EXPECT_EQ(averageVerseMorae(TextList{}).upper, 0);
}
