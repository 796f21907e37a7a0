#pragma once

// The encodings the program converts between, by Windows' code page numbers,
// for the converters that do the work themselves: Windows' (encoding_windows)
// and the table's in WebAssembly (encoding_table).

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace yomiban::codepage {

inline constexpr unsigned cp932 = 932;
inline constexpr unsigned utf8 = 65001;
inline constexpr unsigned utf16Le = 1200;
inline constexpr unsigned utf16Be = 1201;

// The code page of an encoding name, as iconv spells it; 0 for none.
inline unsigned named(const char* name)
{
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "UTF-8")
        return utf8;
    if (upper == "CP932")
        return cp932;
    if (upper == "UTF-16LE")
        return utf16Le;
    if (upper == "UTF-16BE")
        return utf16Be;
    return 0;
}

// The UTF-16 unit at `pos` of `bytes`, in the code page's byte order.
inline char16_t utf16UnitAt(unsigned codePage, std::string_view bytes, std::size_t pos)
{
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    return static_cast<char16_t>(codePage == utf16Be ? (first << 8) | second
                                                     : (second << 8) | first);
}

} // namespace yomiban::codepage
