#pragma once

#include <cstdint>
#include <optional>

namespace yomiban::cp932 {

// Code page 932 as a table of its own, for a system whose converters do not
// know it (WebAssembly's libc): the same table as glibc's iconv "CP932",
// code by code (core/make_cp932_table.py makes it).
//
// A code is a single byte, or a lead byte and a trail byte as
// (lead << 8) | trail.

bool isLeadByte(unsigned char byte);

// The character that `code` reads as; none for a code that reads as nothing.
std::optional<char32_t> characterOf(std::uint16_t code);

// The code that `character` is written as; none for a character without one.
std::optional<std::uint16_t> codeOf(char32_t character);

} // namespace yomiban::cp932
