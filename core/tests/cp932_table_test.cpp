// The CP932 table that the WebAssembly build converts with, held to glibc's
// iconv code by code: what every code reads as, and what every character of
// the BMP (where all of CP932's characters are) is written as.

#include "core/cp932_table.h"
#include "core/encoding.h"
#include "core/utf8.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using yomiban::EncodingConverter;
using yomiban::EncodingError;
namespace cp932 = yomiban::cp932;

namespace {

std::optional<std::string> convertedBy(EncodingConverter& converter, const std::string& input)
{
    std::string result;
    try {
        converter.convert(
            input, [&result](std::string_view piece) { result += piece; }, 16);
    } catch (const EncodingError&) {
        return std::nullopt;
    }
    return result;
}

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The codes where the table and iconv part, the first few of them.
std::string describe(const std::vector<unsigned>& mismatches)
{
    std::string text;
    for (std::size_t i = 0; i < mismatches.size() && i < 10; ++i)
        text += hex(mismatches[i]) + " ";
    return text;
}

TEST(Cp932Table, ReadsEveryCodeAsIconvDoes)
{
    EncodingConverter iconv("UTF-8", "CP932");
    std::vector<unsigned> mismatches;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const auto lead = static_cast<unsigned char>(code >> 8);
        const bool single = code <= 0xFF && !cp932::isLeadByte(static_cast<unsigned char>(code));
        if (!single && !cp932::isLeadByte(lead))
            continue;
        std::string bytes;
        if (!single)
            bytes += static_cast<char>(lead);
        bytes += static_cast<char>(code & 0xFF);
        std::optional<std::string> byTable;
        if (const auto character = cp932::characterOf(static_cast<std::uint16_t>(code))) {
            byTable.emplace();
            yomiban::appendUtf8(*byTable, *character);
        }
        if (byTable != convertedBy(iconv, bytes))
            mismatches.push_back(code);
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " codes: " << describe(mismatches);
}

TEST(Cp932Table, WritesEveryCharacterAsIconvDoes)
{
    EncodingConverter iconv("CP932", "UTF-8");
    std::vector<unsigned> mismatches;
    for (char32_t character = 0; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        std::optional<std::string> byTable;
        if (const auto code = cp932::codeOf(character)) {
            byTable.emplace();
            if (*code > 0xFF)
                *byTable += static_cast<char>(*code >> 8);
            *byTable += static_cast<char>(*code & 0xFF);
        }
        std::string utf8;
        yomiban::appendUtf8(utf8, character);
        if (byTable != convertedBy(iconv, utf8))
            mismatches.push_back(character);
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " characters: " << describe(mismatches);
}

} // namespace
