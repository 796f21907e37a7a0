#include "frames.h"
#include "utf8.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

const std::filesystem::path programFolder = "/opt/reader";

// The frame names behind a frame list: file stems for pictures, the text of text frames.
Strings frameNames(const TextList& lstCard)
{
    Strings names;
    for (const std::string& entry : lstCard.entries()) {
        if (const auto text = textFrameName(entry))
            names.emplace_back(*text);
        else
            names.push_back(utf8FromPath(pathFromUtf8(entry).stem()));
    }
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
        TextList lstCard;
        std::string txtCard;
        buildFrames(card, programFolder, lstCard, txtCard);
        EXPECT_EQ(frameNames(lstCard), frames) << card;
    }
}

TEST(BuildFrames, FillsTheMoraBufferAndAppendsFullPaths)
{
    TextList lstCard;
    std::string txtCard;
    buildFrames("きゃく", programFolder, lstCard, txtCard);
    EXPECT_EQ(txtCard, "きゃ\r\nく\r\n");
    EXPECT_EQ(lstCard.at(6), "/opt/reader/50/く.bmp");
    EXPECT_EQ(utf8FromPath(picturePath(programFolder, "く")), "/opt/reader/50/く.bmp");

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
    TextList lstCard;
    std::string txtCard;
    buildFrames(card, programFolder, lstCard, txtCard);
    EXPECT_GE(lstCard.size(), 32700);
    EXPECT_EQ(frameNames(lstCard).back(), "次");
}

TEST(BuildFrames, AHugeCardIsCutBeforeItsMoraeAreBuilt)
{
    // 3.5 million morae: cut first, the card costs what its 16381 shown morae cost.
    const std::string card(10 * 1024 * 1024, 'a');
    TextList lstCard;
    std::string txtCard;
    buildFrames(card, programFolder, lstCard, txtCard);
    EXPECT_EQ(lstCard.size(), 5 + 2 * 16381);
    EXPECT_EQ(txtCard.size(), 3 * 16381u);
    EXPECT_EQ(cutMorae(card, 3), (Strings{"a", "a", "a"}));
    EXPECT_EQ(cutMorae("きゃきゅ", 1), Strings{"きゃ"}); // small kana still join the last mora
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
        const std::string entry = frameEntry(programFolder, name);
        ASSERT_TRUE(textFrameName(entry).has_value()) << name;
        EXPECT_EQ(*textFrameName(entry), name);
    }

    const std::filesystem::path pictures = programFolder / "50";
    for (const std::string card :
         {"../../etc/passwd", "..\\..\\x", "/abs", "C:x", "..", ".", "a\tb", "あ\u0085い"}) {
        TextList lstCard;
        std::string txtCard;
        buildFrames(card, programFolder, lstCard, txtCard);
        for (const std::string& entry : lstCard.entries()) {
            if (textFrameName(entry))
                continue;
            const std::filesystem::path path = pathFromUtf8(entry);
            EXPECT_EQ(path.parent_path(), pictures) << card << ": " << entry;
            EXPECT_EQ(path.extension(), ".bmp") << entry;
            EXPECT_EQ(path.lexically_normal(), path) << entry;
        }
    }
}
