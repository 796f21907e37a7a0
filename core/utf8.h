#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace yomiban {

// Length in bytes of the UTF-8 character starting at `pos`, or 0 when the bytes
// there do not form a valid, shortest-form character.
std::size_t utf8CharLength(std::string_view text, std::size_t pos);

bool isValidUtf8(std::string_view text);

// The code point of the valid character of `length` bytes at `pos`.
char32_t codePointAt(std::string_view text, std::size_t pos, std::size_t length);

// Appends code point `c` (at most U+10FFFF, no surrogate) to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Paths cross the core as UTF-8 text; these keep the conversion right on
// platforms whose narrow strings are not UTF-8.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

} // namespace yomiban
