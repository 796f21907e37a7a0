// Code page 932 read and written alike with glibc's iconv on Linux and with
// Windows' own table (the Windows build runs these same cases under Wine):
// the characters where the two tables could part.

#include "core/encoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;
using yomiban::convertEncoding;
using yomiban::EncodingConverter;
using yomiban::EncodingError;

namespace {

struct Cp932Character
{
    const char* name;
    std::string bytes;
    std::string utf8;
    friend void PrintTo(const Cp932Character& c, std::ostream* out) { *out << c.name; }
};

// Each reads as its character and that character is written back as the same bytes.
const std::vector<Cp932Character> roundTrips = {
    {"backslash stays ASCII", "\x5C", "\\"},
    {"tilde stays ASCII", "\x7E", "~"},
    {"half-width katakana", "\xA1\xDF", "｡ﾟ"},
    {"wave dash is the full-width tilde", "\x81\x60", "\uFF5E"},
    {"minus is the full-width hyphen-minus", "\x81\x7C", "\uFF0D"},
    {"horizontal bar", "\x81\x5C", "\u2015"},
    {"parallel", "\x81\x61", "\u2225"},
    {"full-width reverse solidus", "\x81\x5F", "\uFF3C"},
    {"full-width cent, pound and not", "\x81\x91\x81\x92\x81\xCA", "\uFFE0\uFFE1\uFFE2"},
    {"full-width macron", "\x81\x50", "\uFFE3"},
    {"NEC row 13", "\x87\x40\x87\x54\x87\x5F\x87\x82\x87\x84\x87\x8A", "①Ⅰ㍉№℡㈱"},
    {"IBM rows 115 to 119", "\xFA\x40\xFA\x55\xFA\x56\xFA\x57\xFA\x5C\xFC\x4B",
     "ⅰ\uFFE4\uFF07\uFF02纊黑"},
    {"user-defined rows", "\xF0\x40\xF9\xFC", "\uE000\uE757"},
    {"first and last of JIS levels 1 and 2", "\x88\x9F\x98\x72\x98\x9F\xEA\xA4", "亜腕弌熙"},
};

// The same characters a second time: an NEC row 13 or NEC-selected IBM code
// reads as the character, which is written as its first code.
const std::vector<Cp932Character> duplicates = {
    {"NEC nearly-equal is the JIS one", "\x87\x90", "≒"},
    {"NEC identical-to is the JIS one", "\x87\x91", "≡"},
    {"NEC because is the JIS one", "\x87\x9A", "∵"},
    {"IBM because is the JIS one", "\xFA\x5B", "∵"},
    {"NEC-selected kanji is the IBM one", "\xED\x40", "纊"},
    {"NEC-selected small roman one is the IBM one", "\xEE\xEF", "ⅰ"},
    {"NEC-selected not sign is the JIS one", "\xEE\xF9", "\uFFE2"},
    {"IBM not sign is the JIS one", "\xFA\x54", "\uFFE2"},
    {"IBM numero is the NEC one", "\xFA\x59", "№"},
    {"IBM parenthesised kabu is the NEC one", "\xFA\x58", "㈱"},
};

std::string writtenBytes(const std::string& utf8)
{
    for (const auto& c : roundTrips) {
        if (c.utf8 == utf8)
            return c.bytes;
    }
    static const std::vector<std::pair<std::string, std::string>> firstCodes = {
        {"≒", "\x81\xE0"}, {"≡", "\x81\xDF"},      {"∵", "\x81\xE6"}, {"纊", "\xFA\x5C"},
        {"ⅰ", "\xFA\x40"}, {"\uFFE2", "\x81\xCA"}, {"№", "\x87\x82"}, {"㈱", "\x87\x8A"}};
    for (const auto& [character, bytes] : firstCodes) {
        if (character == utf8)
            return bytes;
    }
    return {};
}

class Cp932Table : public testing::TestWithParam<Cp932Character>
{
};

TEST_P(Cp932Table, ReadsAsTheCharacterAndWritesItsFirstCode)
{
    EXPECT_EQ(convertEncoding(GetParam().bytes, "UTF-8", "CP932"), GetParam().utf8);
    EXPECT_EQ(convertEncoding(GetParam().utf8, "CP932", "UTF-8"), writtenBytes(GetParam().utf8));
}

const auto caseName = [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
};

INSTANTIATE_TEST_SUITE_P(RoundTrips, Cp932Table, testing::ValuesIn(roundTrips), caseName);
INSTANTIATE_TEST_SUITE_P(Duplicates, Cp932Table, testing::ValuesIn(duplicates), caseName);

struct RefusedBytes
{
    const char* name;
    std::string bytes;
    std::size_t offset;
    std::string convertedBefore;
    friend void PrintTo(const RefusedBytes& c, std::ostream* out) { *out << c.name; }
};

class Cp932Refused : public testing::TestWithParam<RefusedBytes>
{
};

TEST_P(Cp932Refused, HandsOnWhatCameBeforeAndNamesTheOffset)
{
    std::string converted;
    try {
        EncodingConverter("UTF-8", "CP932").convert(GetParam().bytes, [&](std::string_view piece) {
            converted += piece;
        });
        FAIL() << "no EncodingError";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.offset(), GetParam().offset);
    }
    EXPECT_EQ(converted, GetParam().convertedBefore);
}

// Windows reads the single bytes 0x80, 0xA0 and 0xFD to 0xFF as characters of
// its own; glibc refuses them, and so does the program everywhere.
INSTANTIATE_TEST_SUITE_P(Bytes, Cp932Refused,
                         testing::Values(RefusedBytes{"single_80", "a\x80", 1, "a"},
                                         RefusedBytes{"single_A0", "ab\xA0", 2, "ab"},
                                         RefusedBytes{"single_FD", "\x82\xA0\xFD", 2, "あ"},
                                         RefusedBytes{"single_FE", "\xFE", 0, ""},
                                         RefusedBytes{"single_FF", "a\xFFz", 1, "a"},
                                         RefusedBytes{"unassigned_code_in_row_2",
                                                      "\x82\xA0\x81\xAD", 2, "あ"},
                                         RefusedBytes{"unassigned_row_9", "\x85\x40", 0, ""},
                                         RefusedBytes{"unassigned_row_85", "x\xEB\x40", 1, "x"},
                                         RefusedBytes{"trail_byte_out_of_range", "\x82\x20", 0, ""},
                                         RefusedBytes{"lead_byte_at_the_end", "ab\x82", 2, "ab"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Writing, LookAlikesAreWrittenAsGlibcWritesThem)
{
    // Characters that no CP932 code reads as, written as the code of their look-alike.
    const std::pair<const char*, std::string> lookAlikes[] = {
        {"¢", "\x81\x91"},  {"£", "\x81\x92"},
        {"¥", "\x5C"},      {"¬", "\x81\xCA"},
        {"—", "\x81\x5C"},  {"‖", "\x81\x61"},
        {"‾", "\x7E"},      {"−", "\x81\x7C"},
        {"〜", "\x81\x60"}, {"a〜b", "a\x81\x60"s + "b"},
    };
    for (const auto& [utf8, bytes] : lookAlikes)
        EXPECT_EQ(convertEncoding(utf8, "CP932", "UTF-8"), bytes) << utf8;
}

TEST(Cp932Writing, ACharacterWithoutACodeIsRefusedAtItsOffset)
{
    // U+0080 and U+F8F0 are what Windows reads 0x80 and 0xA0 as.
    for (const std::string& character : {"\u0080"s, "\uF8F0"s, "é"s, "😀"s, "\uFFFD"s}) {
        try {
            convertEncoding("あ" + character, "CP932", "UTF-8");
            ADD_FAILURE() << character << " was written";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.offset(), 3u) << character;
        }
    }
}

TEST(EncodingConverter, PiecesEndWithWholeCharacters)
{
    // 1000 kana of 3 bytes each in pieces of at most 1024 bytes.
    std::string bytes;
    std::string utf8;
    for (int i = 0; i < 1000; ++i) {
        bytes += "\x82\xA0";
        utf8 += "あ";
    }
    std::vector<std::string> pieces;
    EncodingConverter("UTF-8", "CP932")
        .convert(
            bytes, [&](std::string_view piece) { pieces.emplace_back(piece); }, 1024);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), 1024u);
        EXPECT_EQ(piece.size() % 3, 0u);
        joined += piece;
    }
    EXPECT_EQ(joined, utf8);
    EXPECT_GE(pieces.size(), 3u);
}

TEST(EncodingConverter, Utf16BothWays)
{
    const std::string utf8 = "aあ😀";
    const std::string le = "a\0\x42\x30\x3D\xD8\x00\xDE"s;
    const std::string be = "\0a\x30\x42\xD8\x3D\xDE\x00"s;
    EXPECT_EQ(convertEncoding(utf8, "UTF-16LE", "UTF-8"), le);
    EXPECT_EQ(convertEncoding(utf8, "UTF-16BE", "UTF-8"), be);
    EXPECT_EQ(convertEncoding(le, "UTF-8", "UTF-16LE"), utf8);
    EXPECT_EQ(convertEncoding("\0a\x30\x42"s, "CP932", "UTF-16BE"), "a\x82\xA0");
    // A lone surrogate is no character, nor is half a unit.
    for (const std::string& bytes : {"a\0\x00\xDC"
                                     "b\0"s,
                                     "a\0\x3D\xD8"s, "a\0b"s}) {
        try {
            convertEncoding(bytes, "UTF-8", "UTF-16LE");
            ADD_FAILURE() << "no EncodingError";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.offset(), 2u);
        }
    }
}

TEST(EncodingConverter, AnUnknownEncodingIsRefusedUpFront)
{
    EXPECT_THROW(EncodingConverter("UTF-8", "no such encoding"), std::runtime_error);
}

} // namespace
