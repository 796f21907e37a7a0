#include "core/frames.h"
#include "core/utf8.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

const std::filesystem::path programFolder = "/opt/reader";

Strings frameNames(const FrameList& lstCard)
{
    Strings names;
    for (const Frame& frame : lstCard.entries())
        names.push_back(frame.name);
    return names;
}

} // namespace

TEST(CutMorae, SmallKanaJoinTheMoraBeforeThem)
{
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"きゃく", {"きゃ", "く"}},
        {"ゃあ", {"ゃ", "あ"}}, // a small kana in first place stands alone
        {"きゃゃ", {"きゃゃ"}},
        {"きっ", {"き", "っ"}}, // っ, ゎ and ー never join
        {"くゎー", {"く", "ゎ", "ー"}},
        {"キャ", {"キ", "ャ"}}, // nor do katakana small forms
        {"ふぁぃぅぇぉゅょ", {"ふぁぃぅぇぉゅょ"}},
        {"a、b", {"a", "、", "b"}},
        {"", {}},
    };
    for (const auto& [card, morae] : cases)
        EXPECT_EQ(cutMorae(card), morae) << card;
}

TEST(BuildFrames, CountInMoraeWithBlanksAndClosingPicture)
{
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"きゃく", {"、", "壱", "弐", "、", "きゃ", "、", "く", "、", "次"}},
        // The comma mora is its own blank.
        {"はる、なつ",
         {"、", "壱", "弐", "、", "は", "、", "る", "、", "、", "な", "、", "つ", "、", "次"}},
        {"", {"、", "壱", "弐", "、", "次"}},
        {"あいうえおか",
         {"、", "壱", "弐", "、", "あ", "、", "い", "、", "う", "、", "え", "、", "お", "、", "か",
          "、", "次"}},
    };
    for (const auto& [card, frames] : cases) {
        FrameList lstCard;
        std::string txtCard;
        buildFrames(card, programFolder, lstCard, txtCard);
        EXPECT_EQ(frameNames(lstCard), frames) << card;
    }
}

TEST(BuildFrames, FillsTheMoraBufferAndAppendsFullPaths)
{
    FrameList lstCard;
    std::string txtCard;
    buildFrames("きゃく", programFolder, lstCard, txtCard);
    EXPECT_EQ(txtCard, "きゃ\r\nく\r\n");
    EXPECT_EQ(lstCard.at(6), (Frame{"く", pathFromUtf8("/opt/reader/50/く.bmp")}));
    // The name comes back as the same UTF-8, joined by the system's separator.
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    EXPECT_EQ(utf8FromPath(picturePath(programFolder, "く")),
              "/opt/reader" + separator + "50" + separator + "く.bmp");

    // A card ending in a small kana leaves nothing behind for the next one.
    lstCard.clear();
    txtCard.clear();
    buildFrames("ゃあ", programFolder, lstCard, txtCard);
    EXPECT_EQ(frameNames(lstCard), (Strings{"、", "壱", "弐", "、", "ゃ", "、", "あ", "、", "次"}));
}

TEST(BuildFrames, AVeryLongCardStillFitsAndEndsWithNext)
{
    std::string card;
    for (int i = 0; i < 20000; ++i)
        card += "あ";
    FrameList lstCard;
    std::string txtCard;
    buildFrames(card, programFolder, lstCard, txtCard);
    EXPECT_GE(lstCard.size(), 32700);
    EXPECT_EQ(frameNames(lstCard).back(), "次");
}

TEST(BuildFrames, AHugeCardIsCutBeforeItsMoraeAreBuilt)
{
    // 3.5 million morae: cut first, the card costs what its 16381 shown morae cost.
    const std::string card(std::size_t{10} * 1024 * 1024, 'a');
    FrameList lstCard;
    std::string txtCard;
    buildFrames(card, programFolder, lstCard, txtCard);
    EXPECT_EQ(lstCard.size(), 5 + 2 * 16381);
    EXPECT_EQ(txtCard.size(), 3 * 16381u);
    EXPECT_EQ(cutMorae(card, 3), (Strings{"a", "a", "a"}));
    EXPECT_EQ(cutMorae("きゃきゅ", 1), Strings{"きゃ"}); // small kana still join the last mora
}

TEST(DeckFrameNames, TheFixedFramesThenEachMoraOnce)
{
    TextList deck;
    deck.append("きゃく、あ");
    deck.append("あきゃ");
    EXPECT_EQ(deckFrameNames(deck),
              (Strings{"題", "始", "終", "、", "壱", "弐", "次", "きゃ", "く", "あ"}));
    EXPECT_EQ(deckFrameNames(TextList{}).size(), 7U);
}

TEST(FramePaths, NoFrameNameLeadsOutsideThePictureFolder)
{
    const Strings unsafeNames = {
        "a/b", "..\\x", "C:", "\t", "\x7F", std::string("a\0b", 3), "\xC3(",
        // C1 controls, and the bidirectional overrides and isolates that would
        // make a file name read as something else.
        "\u0080", "\u0085", "\u009F", "a\u202Eb", "\u202A", "\u2066", "\u2069"};
    for (const std::string& name : unsafeNames) {
        EXPECT_FALSE(isSafeFrameName(name)) << name;
        EXPECT_THROW(picturePath(programFolder, name), std::invalid_argument) << name;
        EXPECT_EQ(makeFrame(programFolder, name), (Frame{name, std::nullopt})) << name;
    }

    const std::filesystem::path pictures = programFolder / "50";
    for (const std::string card :
         {"../../etc/passwd", "..\\..\\x", "/abs", "C:x", "..", ".", "a\tb", "あ\u0085い"}) {
        FrameList lstCard;
        std::string txtCard;
        buildFrames(card, programFolder, lstCard, txtCard);
        for (const Frame& frame : lstCard.entries()) {
            if (!frame.picture)
                continue;
            const std::filesystem::path& path = *frame.picture;
            EXPECT_EQ(path.parent_path(), pictures) << card << ": " << path;
            EXPECT_EQ(path.filename(), pathFromUtf8(frame.name + ".bmp")) << path;
            EXPECT_EQ(path.lexically_normal(), path) << path;
        }
    }
}
