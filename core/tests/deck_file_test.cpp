#include "core/deck_file.h"
#include "core/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace std::string_literals;
using yomiban::DeckError;
using yomiban::readDeckLines;
using yomiban::TextList;

namespace {

struct DeckCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> cards;
    friend void PrintTo(const DeckCase& c, std::ostream* out) { *out << c.name; }
};

std::string repeatText(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// Twelve kana, あいうえおかきくけこさし, in Shift_JIS and in UTF-8.
const std::string kanaShiftJis = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD"
                                 "\x82\xAF\x82\xB1\x82\xB3\x82\xB5";
const std::string kanaUtf8 = "あいうえおかきくけこさし";
const std::string crLf = "\r\n";

// あ 82A0, い 82A2, う 82A4, か 82A9, ゃ 82E1 in Shift_JIS.
const std::vector<DeckCase> deckCases = {
    {"empty file adds nothing", "", {}},
    {"CR LF twice gives an empty card", "a\r\n\r\nb", {"a", "", "b"}},
    {"final CR LF adds no card", "a\r\n", {"a"}},
    {"lone CR ends a line", "a\rb", {"a", "b"}},
    {"lone LF ends a line", "a\nb", {"a", "b"}},
    {"LF file with blank line and final LF", "a\n\nb\n", {"a", "", "b"}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"blanks are kept", " a \t\r\n", {" a \t"}},
    {"ASCII only", "abc", {"abc"}},
    {"Shift_JIS", "\x82\xA0\x82\xA2\x82\xA4\r\n\x82\xA9\x82\xE1", {"あいう", "かゃ"}},
    {"Shift_JIS backslash byte stays ASCII", "\x5C\r\n", {"\\"}},
    {"Shift_JIS beyond the size read whole", repeatText(kanaShiftJis + crLf, 20000),
     std::vector<std::string>(20000, kanaUtf8)},
    {"CP932 wave dash, minus, NEC and IBM rows",
     "\x81\x60\x81\x7C\r\n\x87\x40\xED\x40\xFA\x5C\xFB\xFC",
     {"\uFF5E\uFF0D", "①纊纊髙"}},
    {"Shift_JIS half-width katakana triple in UTF-8",
     "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1",
     {"ｱｱｱｱｱｱｱｱ"}},
    {"UTF-8 with byte-order mark",
     "\xEF\xBB\xBF"
     "あ\r\nい",
     {"あ", "い"}},
    {"UTF-8 without byte-order mark", "きゃく\nはる\n", {"きゃく", "はる"}},
    {"UTF-16 LE with byte-order mark", "\xFF\xFE\x42\x30\x0D\x00\x0A\x00\x44\x30"s, {"あ", "い"}},
    {"UTF-16 BE with byte-order mark", "\xFE\xFF\x30\x42\x00\x0A\x30\x44"s, {"あ", "い"}},
    {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, {"\xF0\x9F\x98\x80"}},
};

class DeckLines : public testing::TestWithParam<DeckCase>
{
};

TEST_P(DeckLines, ReadsEveryLineAsACard)
{
    TempFolder folder;
    TextList list;
    std::int16_t cursor = 0;
    readDeckLines(folder.write("deck.krt", GetParam().bytes), list, cursor);
    EXPECT_EQ(list.entries(), GetParam().cards);
    EXPECT_EQ(cursor, static_cast<std::int16_t>(GetParam().cards.size()));
}

INSTANTIATE_TEST_SUITE_P(Formats, DeckLines, testing::ValuesIn(deckCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

struct BadDeckCase
{
    const char* name;
    std::string bytes;
    int badLine;
    std::vector<std::string> cardsBefore;
    friend void PrintTo(const BadDeckCase& c, std::ostream* out) { *out << c.name; }
};

class BadDeck : public testing::TestWithParam<BadDeckCase>
{
};

TEST_P(BadDeck, NamesTheLineAndKeepsTheLinesBeforeIt)
{
    TempFolder folder;
    TextList list;
    std::int16_t cursor = 0;
    try {
        readDeckLines(folder.write("bad.krt", GetParam().bytes), list, cursor);
        FAIL() << "no DeckError";
    } catch (const DeckError& error) {
        EXPECT_EQ(error.line(), GetParam().badLine);
        EXPECT_NE(std::string(error.what()).find(std::to_string(GetParam().badLine) + "行目"),
                  std::string::npos);
    }
    EXPECT_EQ(list.entries(), GetParam().cardsBefore);
    EXPECT_EQ(cursor, static_cast<std::int16_t>(GetParam().cardsBefore.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, BadDeck,
    testing::Values(
        BadDeckCase{"ShiftJisBadTrailByte", "a\r\n\x82\x20x\r\nc", 2, {"a"}},
        // Windows alone reads 0xA0 (as U+F8F0).
        BadDeckCase{"ShiftJisByteOnlyWindowsReads", "a\r\nb\xA0\r\n", 2, {"a"}},
        BadDeckCase{"ShiftJisCutLeadByteAtEnd", "a\nb\n\x82", 3, {"a", "b"}},
        BadDeckCase{"Utf8BomThenBadByte",
                    "\xEF\xBB\xBF"
                    "a\nb\n\xC3(",
                    3,
                    {"a", "b"}},
        BadDeckCase{"Utf16LoneSurrogate", "\xFF\xFE\x61\x00\x0A\x00\x00\xDC"s, 2, {"a"}},
        BadDeckCase{"Utf16OddLength", "\xFF\xFE\x61\x00\x62"s, 1, {}},
        // A damaged stretch at the start hides none of the UTF-8 after it,
        // and where the damage sits decides nothing but the line named.
        BadDeckCase{"Utf8AfterADamagedStretch",
                    std::string(64, '\xE9') + "\n" + repeatText("あ", 300),
                    1,
                    {}},
        BadDeckCase{"ShiftJisLinesThenUtf8Lines",
                    repeatText(kanaShiftJis + crLf, 3) + repeatText(kanaUtf8 + crLf, 60),
                    1,
                    {}},
        BadDeckCase{"Utf8LinesThenShiftJisLines",
                    repeatText(kanaUtf8 + crLf, 60) + repeatText(kanaShiftJis + crLf, 3), 61,
                    std::vector<std::string>(60, kanaUtf8)},
        // The same in files larger than the 256 KiB judged whole, the damaged
        // stretch itself larger than that.
        BadDeckCase{"LargeShiftJisStretchThenUtf8",
                    repeatText(kanaShiftJis + crLf, 11000) +
                        repeatText(repeatText(kanaUtf8, 10) + crLf, 8000),
                    1,
                    {}},
        BadDeckCase{"LargeUtf8ThenShiftJisStretch",
                    repeatText(repeatText(kanaUtf8, 10) + crLf, 8000) +
                        repeatText(kanaShiftJis + crLf, 11000),
                    8001, std::vector<std::string>(8000, repeatText(kanaUtf8, 10))}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(DeckFile, CursorWritesOverTheTargetWithoutClearingIt)
{
    TempFolder folder;
    TextList order;
    for (const char* card : {"w", "x", "y", "z"})
        order.append(card);
    std::int16_t cursor = 0;
    readDeckLines(folder.write("TEST.krt", "t1\r\nt2\r\n"), order, cursor);
    EXPECT_EQ(order.entries(), (std::vector<std::string>{"t1", "t2", "y", "z"}));
    EXPECT_EQ(cursor, 2);

    // A cursor past the end of the list appends.
    TextList empty;
    cursor = 3;
    readDeckLines(folder.path() / "TEST.krt", empty, cursor);
    EXPECT_EQ(empty.entries(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(cursor, 5);
}

TEST(DeckFile, ReadsUpTo32767LinesAndFailsBeyond)
{
    TempFolder folder;
    std::string full;
    for (int i = 0; i < 32767; ++i)
        full += "\x82\xA0\r\n";
    TextList list;
    std::int16_t cursor = 0;
    readDeckLines(folder.write("full.krt", full), list, cursor);
    EXPECT_EQ(list.size(), 32767);
    EXPECT_EQ(list.at(32766), "あ");
    EXPECT_EQ(cursor, 32767);

    // One line more, in the same file or from a cursor already at the limit.
    TextList tooMany;
    cursor = 0;
    EXPECT_THROW(readDeckLines(folder.write("over.krt", full + "x"), tooMany, cursor), DeckError);
    EXPECT_EQ(tooMany.size(), 32767);
    EXPECT_EQ(cursor, 32767);
    EXPECT_THROW(readDeckLines(folder.write("one.krt", "x"), tooMany, cursor), DeckError);
}

TEST(DeckFile, AMissingFileOrAFolderIsAnError)
{
    TempFolder folder;
    TextList list;
    std::int16_t cursor = 0;
    EXPECT_THROW(readDeckLines(folder.path() / "missing.krt", list, cursor), DeckError);
    EXPECT_THROW(readDeckLines(folder.path(), list, cursor), DeckError);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(cursor, 0);
}

TEST(DeckFile, AFifoOrADeviceIsAnErrorAndNeverBlocks)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFO in its file system and no /dev/null";
#else
    TextList list;
    std::int16_t cursor = 0;
#ifndef __EMSCRIPTEN__
    // Node's file system, which the WebAssembly build sees, makes a plain
    // file for a FIFO.
    TempFolder folder;
    const auto fifo = folder.path() / "fifo.krt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(readDeckLines(fifo, list, cursor), DeckError);
#endif
    EXPECT_THROW(readDeckLines("/dev/null", list, cursor), DeckError);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(cursor, 0);
#endif
}

TEST(DeckFile, LongLinesAndLineEndsAcrossDecodedPiecesStayWhole)
{
    // Shift_JIS is decoded 256 KiB at a time: here the first piece ends between CR and LF.
    TempFolder folder;
    const std::string longLine(256 * 1024 - 1, 'a');
    TextList list;
    std::int16_t cursor = 0;
    readDeckLines(folder.write("long.krt", longLine + "\r\nb\r\n" + longLine + "\rc"), list,
                  cursor);
    EXPECT_EQ(list.entries(), (std::vector<std::string>{longLine, "b", longLine, "c"}));
}

TEST(DeckFile, AFileLargerThanAnyDeckIsRefusedUnread)
{
    TempFolder folder;
    const auto file = folder.write("huge.krt", "");
    std::filesystem::resize_file(file, yomiban::maxDeckFileBytes + 1);
    TextList list;
    std::int16_t cursor = 0;
    try {
        readDeckLines(file, list, cursor);
        FAIL() << "no DeckError";
    } catch (const DeckError& error) {
        EXPECT_NE(std::string(error.what()).find("大きすぎます"), std::string::npos);
    }
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(cursor, 0);
}

TEST(DeckFile, AUtf8DeckWithDamagedBytesIsRefusedAtItsFirstDamagedLine)
{
    const struct
    {
        const char* name;
        std::string bytes;
        int badLine;
        std::vector<std::string> cardsBefore;
    } cases[] = {
        {"one byte lost in a character",
         "あいう\r\nかきく\r\nさ\x81\x97し\r\nすせそ\r\n",
         3,
         {"あいう", "かきく"}},
        {"a stray Latin-1 byte", "はるがきた\nなつ\xE9\n", 2, {"はるがきた"}},
        {"damage on the first line", "\xE3\x81たなばた\nおりひめ\nひこぼし\n", 1, {}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        TextList list;
        std::int16_t cursor = 0;
        try {
            readDeckLines(folder.write("damaged.krt", c.bytes), list, cursor);
            ADD_FAILURE() << c.name << ": read as " << list.at(0);
        } catch (const DeckError& error) {
            EXPECT_EQ(error.line(), c.badLine) << c.name;
            EXPECT_NE(std::string(error.what()).find("UTF-8"), std::string::npos) << c.name;
        }
        EXPECT_EQ(list.entries(), c.cardsBefore) << c.name;
    }
}

TEST(DeckFile, ShiftJisFullOfKanjiAndHalfWidthKatakanaStaysShiftJis)
{
    // Every kanji of the fully assigned rows of JIS level 1 and 2, twenty to a
    // line, then half-width katakana: byte pairs that now and then happen to be
    // valid UTF-8.
    std::string bytes;
    int characters = 0;
    int lines = 0;
    const auto addLeads = [&](int first, int last) {
        for (int lead = first; lead <= last; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                bytes += static_cast<char>(lead);
                bytes += static_cast<char>(trail);
                if (++characters % 20 == 0) {
                    bytes += "\r\n";
                    ++lines;
                }
            }
        }
    };
    addLeads(0x89, 0x97);
    addLeads(0x99, 0x9F);
    addLeads(0xE0, 0xE9);
    bytes += "\r\n";
    ++lines;
    for (int repeat = 0; repeat < 50; ++repeat) {
        for (int kana = 0xA1; kana <= 0xDF; ++kana)
            bytes += static_cast<char>(kana);
        bytes += "\r\n";
        ++lines;
    }

    TempFolder folder;
    TextList list;
    std::int16_t cursor = 0;
    ASSERT_NO_THROW(readDeckLines(folder.write("kanji.krt", bytes), list, cursor));
    EXPECT_EQ(list.size(), lines);
    EXPECT_EQ(list.at(0).substr(0, 3), "院");
    EXPECT_EQ(list.at(lines - 1).substr(0, 3), "｡");
}
