// EncodingConverter on Windows, with the system's own conversions and no
// iconv: text is read into UTF-16 (MultiByteToWideChar) and written from it
// (WideCharToMultiByte).
//
// Code page 932 is Windows' own table here; on Linux iconv's "CP932" is
// glibc's version of the same Microsoft table. Both read every pair of bytes
// alike (compared pair by pair with Wine's copy of the table): the NEC row 13
// (① Ⅰ ㍉ №), the NEC-selected IBM rows 89–92 and the IBM rows 115–119
// (纊 ⅰ ￤ ＇), the user-defined rows 95–114 (U+E000–U+E757), 0x8160 as
// U+FF5E ～ and 0x817C as U+FF0D －. They part only in what follows, and this
// side keeps to glibc's:
// - Windows reads the single bytes 0x80, 0xA0, 0xFD, 0xFE and 0xFF as U+0080
//   and U+F8F0–U+F8F3, which glibc refuses: refused here, and those
//   characters are not written either;
// - glibc writes ¢ £ ¥ ¬ — ‖ ‾ − 〜, the look-alikes of ￠ ￡ \ ￢ ― ∥ ~ － ～,
//   as those characters' bytes (which it reads back as the look-alikes), where
//   Windows has no bytes for them: written here as glibc writes them.

#include "core/code_pages.h"
#include "core/encoding.h"
#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
// std::min and std::max rather than the macros of <windows.h>.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace yomiban {

namespace {

using codepage::cp932;
using codepage::utf16Be;
using codepage::utf16Le;
using codepage::utf16UnitAt;
using codepage::utf8;

bool isUtf16(unsigned codePage)
{
    return codePage == utf16Le || codePage == utf16Be;
}

bool isCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Single bytes that Windows reads as characters and glibc refuses.
bool isWindowsOnlyCp932Byte(unsigned char byte)
{
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// The characters Windows reads those bytes as.
bool isWindowsOnlyCp932Character(wchar_t c)
{
    return c == 0x80 || (c >= 0xF8F0 && c <= 0xF8F3);
}

struct OneWayCharacter
{
    wchar_t character;
    const char* bytes;
};

// What glibc writes for characters it never reads back.
constexpr std::array<OneWayCharacter, 9> glibcOneWayCp932 = {{
    {L'\u00A2', "\x81\x91"}, // ¢ as ￠
    {L'\u00A3', "\x81\x92"}, // £ as ￡
    {L'\u00A5', "\x5C"},     // ¥ as the backslash
    {L'\u00AC', "\x81\xCA"}, // ¬ as ￢
    {L'\u2014', "\x81\x5C"}, // — as ―
    {L'\u2016', "\x81\x61"}, // ‖ as ∥
    {L'\u203E', "\x7E"},     // ‾ as the tilde
    {L'\u2212', "\x81\x7C"}, // − as －
    {L'\u301C', "\x81\x60"}, // 〜 as ～
}};

const OneWayCharacter* glibcOneWay(wchar_t c)
{
    const auto* const found =
        std::find_if(glibcOneWayCp932.begin(), glibcOneWayCp932.end(),
                     [c](const OneWayCharacter& oneWay) { return oneWay.character == c; });
    return found != glibcOneWayCp932.end() ? found : nullptr;
}

// Length in bytes of the character at `pos` of `text` in `codePage`, or 0 when
// no character starts there: a byte that starts none, a lone surrogate, or the
// end of the text within a character. Whether a pair of CP932 bytes stands for
// a character is left to the system.
std::size_t characterLength(unsigned codePage, std::string_view text, std::size_t pos)
{
    if (codePage == utf8)
        return utf8CharLength(text, pos);
    if (codePage == cp932) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (isWindowsOnlyCp932Byte(byte))
            return 0;
        if (!isCp932LeadByte(byte))
            return 1;
        return pos + 1 < text.size() ? 2 : 0;
    }
    if (pos + 1 >= text.size())
        return 0;
    const char16_t unit = utf16UnitAt(codePage, text, pos);
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return 0;
    if (unit < 0xD800 || unit > 0xDBFF)
        return 2;
    if (pos + 3 >= text.size())
        return 0;
    const char16_t low = utf16UnitAt(codePage, text, pos + 2);
    return low >= 0xDC00 && low <= 0xDFFF ? 4 : 0;
}

// Appends `bytes`, whole characters of `codePage`, to `text`; false when one
// of them stands for no character.
bool decode(unsigned codePage, std::string_view bytes, std::wstring& text)
{
    if (bytes.empty())
        return true;
    const std::size_t start = text.size();
    if (isUtf16(codePage)) {
        text.resize(start + bytes.size() / 2);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text[start + i / 2] = static_cast<wchar_t>(utf16UnitAt(codePage, bytes, i));
        return true;
    }
    // No character of CP932 or UTF-8 takes more UTF-16 units than bytes.
    const int size = static_cast<int>(bytes.size());
    text.resize(start + bytes.size());
    const int written = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                            text.data() + start, size);
    text.resize(start + static_cast<std::size_t>(std::max(written, 0)));
    return written > 0;
}

// Appends `text` in `codePage` (CP932 or UTF-8) to `bytes` as the system
// writes it; false when a character has no bytes there.
bool encodeBySystem(unsigned codePage, std::wstring_view text, std::string& bytes)
{
    if (text.empty())
        return true;
    // A UTF-16 unit takes at most 3 bytes of UTF-8, a pair of them 4, and 2 of CP932.
    const int room = static_cast<int>(3 * text.size());
    const std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(room));
    // Without a default character or a best fit, CP932 marks a character it
    // has no bytes for as written with the default; UTF-8 takes neither and
    // refuses a lone surrogate instead.
    BOOL usedDefault = FALSE;
    const bool toUtf8 = codePage == utf8;
    const int written =
        WideCharToMultiByte(codePage, toUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                            text.data(), static_cast<int>(text.size()), bytes.data() + start, room,
                            nullptr, toUtf8 ? nullptr : &usedDefault);
    bytes.resize(start + static_cast<std::size_t>(std::max(written, 0)));
    return written > 0 && !usedDefault;
}

// Appends `text` in `codePage` to `bytes`; false when a character has no bytes there.
bool encode(unsigned codePage, std::wstring_view text, std::string& bytes)
{
    if (isUtf16(codePage)) {
        for (const wchar_t unit : text) {
            const auto high = static_cast<char>((unit >> 8) & 0xFF);
            const auto low = static_cast<char>(unit & 0xFF);
            bytes += codePage == utf16Be ? high : low;
            bytes += codePage == utf16Be ? low : high;
        }
        return true;
    }
    if (codePage != cp932)
        return encodeBySystem(codePage, text, bytes);
    // The system writes the text between the characters it would write
    // otherwise than glibc.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const OneWayCharacter* const oneWay = glibcOneWay(text[i]);
        const bool windowsOnly = isWindowsOnlyCp932Character(text[i]);
        if (oneWay == nullptr && !windowsOnly)
            continue;
        if (!encodeBySystem(codePage, text.substr(runStart, i - runStart), bytes) || windowsOnly)
            return false;
        bytes += oneWay->bytes;
        runStart = i + 1;
    }
    return encodeBySystem(codePage, text.substr(runStart), bytes);
}

// Hands `pending`, whole characters of `codePage`, on in pieces of at most
// `pieceSize` bytes that each end with a character, as iconv fills its buffer:
// only full pieces, or with `all` everything. What is handed on leaves `pending`.
void handOn(unsigned codePage, std::string& pending, std::size_t pieceSize, bool all,
            const std::function<void(std::string_view)>& output)
{
    std::size_t start = 0;
    while (start < pending.size() && (all || pending.size() - start >= pieceSize)) {
        std::size_t end = start;
        while (end < pending.size()) {
            const std::size_t length =
                std::max<std::size_t>(characterLength(codePage, pending, end), 1);
            // A character larger than a piece goes on alone.
            if (end > start && end + length - start > pieceSize)
                break;
            end += length;
        }
        output(std::string_view(pending).substr(start, end - start));
        start = end;
    }
    pending.erase(0, start);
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
    std::wstring text;
    std::string pending;
    const auto refuse = [&](std::size_t offset) {
        handOn(m_toCodePage, pending, pieceSize, true, output);
        throw EncodingError("a character that cannot be converted", offset);
    };
    for (std::size_t pos = 0; pos < input.size();) {
        // About a piece's worth of whole characters, at least one, converted at once.
        std::size_t end = pos;
        bool atBadCharacter = false;
        while (end < input.size() && (end == pos || end - pos < pieceSize)) {
            const std::size_t length = characterLength(m_fromCodePage, input, end);
            if (length == 0) {
                atBadCharacter = true;
                break;
            }
            end += length;
        }
        text.clear();
        const std::size_t pendingBefore = pending.size();
        if (!decode(m_fromCodePage, input.substr(pos, end - pos), text) ||
            !encode(m_toCodePage, text, pending)) {
            // One of them has no counterpart: convert them one by one up to it.
            pending.resize(pendingBefore);
            for (std::size_t at = pos; at < end;) {
                const std::size_t length = characterLength(m_fromCodePage, input, at);
                const std::size_t convertedBefore = pending.size();
                text.clear();
                if (!decode(m_fromCodePage, input.substr(at, length), text) ||
                    !encode(m_toCodePage, text, pending)) {
                    pending.resize(convertedBefore);
                    refuse(at);
                }
                at += length;
            }
        }
        if (atBadCharacter)
            refuse(end);
        handOn(m_toCodePage, pending, pieceSize, false, output);
        pos = end;
    }
    handOn(m_toCodePage, pending, pieceSize, true, output);
}

} // namespace yomiban
