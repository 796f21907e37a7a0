// Which cards a game reads: the range box, the quick choices, the colour
// groups and the reading order with its 空札.

#include "core/card_selection.h"
#include "core/colour_groups.h"
#include "core/reading_order.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

using namespace yomiban;

namespace {

CardNumbers range(std::int32_t first, std::int32_t last)
{
    CardNumbers numbers;
    for (std::int32_t number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}

CardNumbers joined(CardNumbers a, const CardNumbers& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return normalised(std::move(a));
}

// Rows of a table in decks/data, each split at its tabs, without the header.
std::vector<std::vector<std::string>> tableRows(const char* name)
{
    std::ifstream file(std::string(YOMIBAN_DECK_DATA_DIR) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

// The shipped deck's cards, in kana as it reads them.
std::vector<std::string> hyakuninIsshu()
{
    std::vector<std::string> cards;
    for (const auto& row : tableRows("hyakunin-isshu.tsv")) {
        std::string card = row.at(4) + "、" + row.at(5);
        std::erase(card, ' ');
        cards.push_back(card);
    }
    return cards;
}

} // namespace

TEST(CardSelection, RangeTextsOfA100CardDeck)
{
    const struct
    {
        const char* text;
        CardNumbers numbers;
        const char* error; // a part of the message, or nullptr when accepted
    } cases[] = {
        {"1-20, 51-60", joined(range(1, 20), range(51, 60)), nullptr},
        {"１－２０、５１〜６０", joined(range(1, 20), range(51, 60)), nullptr}, // full-width
        {" 3  7 ,9 ", {3, 7, 9}, nullptr},
        {"1 - 3", {1, 2, 3}, nullptr},
        {"5-5, 5, 4-6", {4, 5, 6}, nullptr},
        {"100", {100}, nullptr},
        {"", {}, nullptr},
        {" 、 ", {}, nullptr},
        {"0", {}, "「0」: 札の番号は 1 から 100 までです。"},
        {"101", {}, "「101」: 札の番号は 1 から 100 までです。"},
        {"90-101", {}, "「90-101」: 札の番号は 1 から 100"},
        {"99999999999999999999", {}, "札の番号は 1 から 100"},
        {"5-3", {}, "「5-3」: 範囲は小さい番号から書いて下さい。"},
        {"1--3", {}, "「1--3」は札の番号でも範囲でもありません。"},
        {"-3", {}, "「-3」は札の番号でも範囲でもありません。"},
        {"3-", {}, "「3-」は"},
        {"1-2-3", {}, "「1-2-3」は"},
        {"a", {}, "「a」は"},
        {"1, 2x, 3", {}, "「2x」は"},
        {"一", {}, "「一」は"},
        {"1.5", {}, "「1.5」は"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedNumbers parsed = parseCardNumbers(c.text, 100);
        if (c.error == nullptr) {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.numbers, c.numbers);
        } else {
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
            EXPECT_TRUE(parsed.numbers.empty());
        }
    }
    EXPECT_EQ(parseCardNumbers("1", 0).error, "札が読み込まれていません。");
    EXPECT_EQ(parseCardNumbers("", 0).error, "");
}

TEST(CardSelection, NumbersAreShownAsTheRangesTheyMake)
{
    EXPECT_EQ(describeCardNumbers(joined(range(1, 20), range(51, 60))), "1-20, 51-60");
    EXPECT_EQ(describeCardNumbers({3, 5, 6, 12}), "3, 5-6, 12");
    EXPECT_EQ(describeCardNumbers({}), "");
    // What is shown reads back as the same numbers.
    const CardNumbers numbers = {1, 2, 3, 10, 12, 13, 99, 100};
    EXPECT_EQ(parseCardNumbers(describeCardNumbers(numbers), 100).numbers, numbers);
}

TEST(CardSelection, QuickChoicesByTensAndByTheUnitsDigit)
{
    EXPECT_EQ(numbersOfTens(0, 100), range(1, 10));
    EXPECT_EQ(numbersOfTens(9, 100), range(91, 100));
    EXPECT_EQ(numbersOfTens(4, 48), range(41, 48));
    EXPECT_EQ(numbersOfTens(5, 48), CardNumbers{});
    EXPECT_EQ(numbersEndingIn(3, 100), (CardNumbers{3, 13, 23, 33, 43, 53, 63, 73, 83, 93}));
    EXPECT_EQ(numbersEndingIn(0, 100), (CardNumbers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(numbersEndingIn(8, 48), (CardNumbers{8, 18, 28, 38, 48}));

    const NumbersInDeck split = splitByDeck({1, 48, 49, 120}, 48);
    EXPECT_EQ(split.inDeck, (CardNumbers{1, 48}));
    EXPECT_EQ(split.beyond, (CardNumbers{49, 120}));
}

TEST(ColourGroups, TheTableGivesEachPoemOneColourAndEachColourTwentyPoems)
{
    // The table in decks/data, as the sources publish it.
    const std::map<std::string, CardNumbers> published = {
        {"青", {3, 5, 6, 12, 14, 24, 30, 31, 50, 57, 61, 62, 69, 70, 74, 75, 76, 82, 91, 100}},
        {"黄", {2, 7, 10, 18, 32, 33, 37, 39, 46, 47, 55, 60, 78, 79, 81, 85, 87, 89, 94, 96}},
        {"緑", {8, 9, 11, 15, 17, 20, 23, 26, 29, 35, 36, 38, 41, 42, 54, 59, 68, 71, 92, 93}},
        {"桃", {1, 4, 13, 16, 22, 28, 34, 40, 48, 51, 58, 65, 66, 72, 73, 80, 83, 84, 86, 97}},
        {"橙", {19, 21, 25, 27, 43, 44, 45, 49, 52, 53, 56, 63, 64, 67, 77, 88, 90, 95, 98, 99}},
    };
    std::map<std::string, CardNumbers> inTable;
    std::multiset<int> numbers;
    for (const auto& row : tableRows("colour-groups.tsv")) {
        ASSERT_EQ(row.size(), 2u);
        inTable[row[1]].push_back(std::stoi(row[0]));
        numbers.insert(std::stoi(row[0]));
    }
    EXPECT_EQ(inTable, published);
    const std::vector<int> once(numbers.begin(), numbers.end());
    std::vector<int> oneToHundred(100);
    std::iota(oneToHundred.begin(), oneToHundred.end(), 1);
    EXPECT_EQ(once, oneToHundred); // 1–100, each exactly once

    // The program's own table, built from it.
    std::map<std::string, CardNumbers> compiled;
    for (const ColouredPoem& poem : colouredPoems())
        compiled[std::string(colourName(poem.colour))].push_back(poem.number);
    EXPECT_EQ(compiled, published);
}

TEST(ColourGroups, AreOfferedForTheHundredUpperVersesInAnyOrderAndForNoOtherDeck)
{
    const std::vector<std::string> deck = hyakuninIsshu();
    const auto groups = colourGroupsOf(deck);
    ASSERT_TRUE(groups);
    EXPECT_EQ((*groups)[static_cast<std::size_t>(Colour::Blue)],
              (CardNumbers{3,  5,  6,  12, 14, 24, 30, 31, 50, 57,
                           61, 62, 69, 70, 74, 75, 76, 82, 91, 100}));

    // Reversed, with other lower verses and spaces in the upper verses: the
    // same poems, at other lines.
    std::vector<std::string> reversed(deck.rbegin(), deck.rend());
    for (std::string& card : reversed)
        card = card.substr(0, card.find("、")).insert(3, " ") + "、べつのしものく";
    const auto moved = colourGroupsOf(reversed);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[static_cast<std::size_t>(Colour::Blue)].front(), 101 - 100);
    EXPECT_EQ((*moved)[static_cast<std::size_t>(Colour::Pink)].back(), 101 - 1);

    std::vector<std::string> changed = deck;
    changed[43] = "おおことの、たえてしなくば"; // one upper verse written otherwise
    EXPECT_FALSE(colourGroupsOf(changed));
    std::vector<std::string> twice = deck;
    twice[1] = twice[0]; // 100 cards, but one poem twice
    EXPECT_FALSE(colourGroupsOf(twice));
    EXPECT_FALSE(colourGroupsOf(std::vector<std::string>(deck.begin(), deck.end() - 1)));
    EXPECT_FALSE(colourGroupsOf({}));
}

TEST(ReadingOrder, BlankCardsComeFromOutsideTheSelectionAndNeverTwice)
{
    const CardNumbers chosen = {3, 5, 6, 12, 14};
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        std::mt19937_64 random(seed);
        const ReadingOrder order = drawReadingOrder(20, chosen, 4, random);
        ASSERT_EQ(order.size(), 9u);
        std::set<std::int32_t> numbers;
        CardNumbers chosenRead;
        for (const OrderedCard& card : order) {
            EXPECT_TRUE(numbers.insert(card.number).second) << "card " << card.number << " twice";
            EXPECT_GE(card.number, 1);
            EXPECT_LE(card.number, 20);
            const bool isChosen = std::binary_search(chosen.begin(), chosen.end(), card.number);
            EXPECT_NE(isChosen, card.blank) << card.number;
            if (isChosen)
                chosenRead.push_back(card.number);
        }
        EXPECT_EQ(normalised(chosenRead), chosen);
    }

    // As many 空札 as there are, and numbers outside the deck left out.
    std::mt19937_64 random(7);
    const ReadingOrder all = drawReadingOrder(6, {1, 2, 3, 4, 9}, 10, random);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& c) { return c.blank; }), 2);
    EXPECT_EQ(blankCardsAvailable(6, {1, 2, 3, 4, 9}), 2);
    EXPECT_EQ(blankCardsAvailable(6, range(1, 6)), 0);
    EXPECT_EQ(drawReadingOrder(6, range(1, 6), 3, random).size(), 6u);
}

TEST(ReadingOrder, ABlankCardIsAsLikelyAtAnyPlace)
{
    // 3 chosen and 1 of the 3 others as a 空札: 4 cards; each position of the
    // order holds a 空札 a quarter of the time.
    constexpr int draws = 4000;
    std::array<int, 4> blankAt{};
    std::mt19937_64 random(11);
    for (int i = 0; i < draws; ++i) {
        const ReadingOrder order = drawReadingOrder(6, {1, 2, 3}, 1, random);
        for (std::size_t at = 0; at < order.size(); ++at)
            blankAt[at] += order[at].blank ? 1 : 0;
    }
    for (const int count : blankAt)
        EXPECT_NEAR(count, draws / 4.0, draws / 20.0);
}
