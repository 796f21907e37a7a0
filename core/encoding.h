#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yomiban {

// Why text could not be converted. `offset` is the position in the input of the
// first byte that could not be converted, or of the end of the input when it
// ends in the middle of a character.
class EncodingError : public std::runtime_error
{
public:
    EncodingError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), m_offset(offset)
    {
    }
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset = 0;
};

// Converts bytes between two encodings, e.g. EncodingConverter("UTF-8", "CP932").
//
// On POSIX systems iconv converts, between any encodings it knows. On Windows
// the system converts (MultiByteToWideChar, WideCharToMultiByte), and in
// WebAssembly, whose libc knows no CP932, the program's own table does
// (encoding_table.cpp), between the encodings the program uses: "UTF-8",
// "CP932", "UTF-16LE" and "UTF-16BE".
// CP932 is Microsoft's code page 932 on all three: Shift_JIS with the NEC and
// IBM extension rows, in which 0x8160 is U+FF5E ～ and 0x817C is U+FF0D －.
// glibc's iconv, Windows and the table read every byte sequence alike and
// write every character alike (encoding_windows.cpp says where glibc's and
// Windows' tables part, and how the Windows side is kept to glibc's; the table
// is glibc's, code by code).
class EncodingConverter
{
public:
    // Throws std::runtime_error when there is no such conversion.
    EncodingConverter(const char* toEncoding, const char* fromEncoding);
    ~EncodingConverter();
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;

    // Converts all of `input`, handing the result to `output` in pieces of at
    // most `pieceSize` bytes, so that a large input needs no second copy of
    // itself. On a byte that cannot be converted, hands on everything before
    // it, then throws EncodingError.
    void convert(std::string_view input, const std::function<void(std::string_view)>& output,
                 std::size_t pieceSize = std::size_t{256} * 1024);

private:
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    // Windows' code page numbers: 932, 65001 (UTF-8), 1200 and 1201 (UTF-16 LE, BE).
    unsigned m_toCodePage = 0;
    unsigned m_fromCodePage = 0;
#else
    void* m_converter = nullptr; // an iconv_t
#endif
};

// The whole of `input` converted; throws as EncodingConverter does.
std::string convertEncoding(std::string_view input, const char* toEncoding,
                            const char* fromEncoding);

} // namespace yomiban
