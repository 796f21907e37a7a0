// EncodingConverter in WebAssembly, whose libc (musl) has an iconv without
// CP932: the program converts by itself, a character at a time, between the
// encodings it uses, with its own CP932 table (core/cp932_table.h), which is
// glibc's.

#include "core/code_pages.h"
#include "core/cp932_table.h"
#include "core/encoding.h"
#include "core/utf8.h"

#include <cctype>
#include <string>

namespace yomiban {

namespace {

using codepage::cp932;
using codepage::utf16Be;
using codepage::utf16Le;
using codepage::utf16UnitAt;
using codepage::utf8;

struct Character
{
    char32_t codePoint = 0;
    // In bytes; 0 when no character starts there.
    std::size_t length = 0;
};

Character readCp932(std::string_view text, std::size_t pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (!cp932::isLeadByte(byte)) {
        const auto character = cp932::characterOf(byte);
        return character ? Character{*character, 1} : Character{};
    }
    if (pos + 1 >= text.size())
        return {};
    const auto code =
        static_cast<std::uint16_t>((byte << 8) | static_cast<unsigned char>(text[pos + 1]));
    const auto character = cp932::characterOf(code);
    return character ? Character{*character, 2} : Character{};
}

// A lone surrogate is no character, nor is half a unit.
Character readUtf16(unsigned codePage, std::string_view text, std::size_t pos)
{
    if (pos + 1 >= text.size())
        return {};
    const char16_t unit = utf16UnitAt(codePage, text, pos);
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return {};
    if (unit < 0xD800 || unit > 0xDBFF)
        return {unit, 2};
    if (pos + 3 >= text.size())
        return {};
    const char16_t low = utf16UnitAt(codePage, text, pos + 2);
    if (low < 0xDC00 || low > 0xDFFF)
        return {};
    return {0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00), 4};
}

// The character at `pos` of `text`, which is in `codePage`.
Character read(unsigned codePage, std::string_view text, std::size_t pos)
{
    if (codePage == cp932)
        return readCp932(text, pos);
    if (codePage != utf8)
        return readUtf16(codePage, text, pos);
    const std::size_t length = utf8CharLength(text, pos);
    return length == 0 ? Character{} : Character{codePointAt(text, pos, length), length};
}

void appendUtf16Unit(unsigned codePage, char32_t unit, std::string& bytes)
{
    const auto high = static_cast<char>((unit >> 8) & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += codePage == utf16Be ? high : low;
    bytes += codePage == utf16Be ? low : high;
}

// Appends `character` in `codePage` to `bytes`; false when it has no bytes there.
bool write(unsigned codePage, char32_t character, std::string& bytes)
{
    if (codePage == utf8) {
        appendUtf8(bytes, character);
    } else if (codePage == cp932) {
        const auto code = cp932::codeOf(character);
        if (!code)
            return false;
        if (*code > 0xFF)
            bytes += static_cast<char>(*code >> 8);
        bytes += static_cast<char>(*code & 0xFF);
    } else if (character < 0x10000) {
        appendUtf16Unit(codePage, character, bytes);
    } else {
        appendUtf16Unit(codePage, 0xD800 + ((character - 0x10000) >> 10), bytes);
        appendUtf16Unit(codePage, 0xDC00 + ((character - 0x10000) & 0x3FF), bytes);
    }
    return true;
}

} // namespace

EncodingConverter::EncodingConverter(const char* toEncoding, const char* fromEncoding)
    : m_toCodePage(codepage::named(toEncoding)), m_fromCodePage(codepage::named(fromEncoding))
{
    if (m_toCodePage == 0 || m_fromCodePage == 0)
        throw std::runtime_error(std::string("no conversion from ") + fromEncoding + " to " +
                                 toEncoding);
}

EncodingConverter::~EncodingConverter() = default;

void EncodingConverter::convert(std::string_view input,
                                const std::function<void(std::string_view)>& output,
                                std::size_t pieceSize)
{
    std::string piece;
    std::string written;
    for (std::size_t pos = 0; pos < input.size();) {
        const Character character = read(m_fromCodePage, input, pos);
        written.clear();
        if (character.length == 0 || !write(m_toCodePage, character.codePoint, written)) {
            if (!piece.empty())
                output(piece);
            throw EncodingError("a character that cannot be converted", pos);
        }
        // A piece ends before the character that would overflow it, as iconv
        // fills its buffer; a character larger than a piece goes on alone.
        if (!piece.empty() && piece.size() + written.size() > pieceSize) {
            output(piece);
            piece.clear();
        }
        piece += written;
        pos += character.length;
    }
    if (!piece.empty())
        output(piece);
}

} // namespace yomiban
