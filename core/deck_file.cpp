#include "deck_file.h"

#include <cerrno>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "utf8.h"

namespace yomiban {

DeckError::DeckError(const std::string& reason, int line)
    : std::runtime_error(line > 0 ? std::to_string(line) + "行目: " + reason : reason), m_line(line)
{
}

namespace {

struct Decoded
{
    std::string text;
    // Set when decoding stopped at a byte sequence that is not valid: `text`
    // then holds what came before it.
    std::optional<int> badLine;
    const char* encodingName = "";
};

// 1-based number of the line that starts after the line ends in `prefix`.
int lineNumberAfter(std::string_view prefix)
{
    int line = 1;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] == '\n' || (prefix[i] == '\r' && (i + 1 == prefix.size() || prefix[i + 1] != '\n')))
            ++line;
    }
    return line;
}

Decoded decodeUtf8(std::string_view bytes)
{
    Decoded result{{}, {}, "UTF-8"};
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = utf8CharLength(bytes, pos);
        if (length == 0) {
            result.text.assign(bytes.substr(0, pos));
            result.badLine = lineNumberAfter(result.text);
            return result;
        }
        pos += length;
    }
    result.text.assign(bytes);
    return result;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Decoded decodeUtf16(std::string_view bytes, bool bigEndian)
{
    Decoded result{{}, {}, "UTF-16"};
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                break;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                break;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            break;
        }
        appendUtf8(result.text, unit);
    }
    if (i < bytes.size())
        result.badLine = lineNumberAfter(result.text);
    return result;
}

Decoded decodeShiftJis(std::string_view bytes)
{
    Decoded result{{}, {}, "Shift_JIS"};
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw DeckError("Shift_JIS の文字コード変換を使えません。");

    // Shift_JIS never grows by more than half when written as UTF-8.
    result.text.resize(bytes.size() * 2 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = result.text.data();
    std::size_t outLeft = result.text.size();
    const std::size_t status = iconv(converter, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    iconv_close(converter);

    result.text.resize(result.text.size() - outLeft);
    if (status == static_cast<std::size_t>(-1)) {
        if (error != EILSEQ && error != EINVAL)
            throw DeckError("Shift_JIS の文字コード変換に失敗しました。");
        const std::size_t badOffset = static_cast<std::size_t>(in - bytes.data());
        result.badLine = lineNumberAfter(bytes.substr(0, badOffset));
    }
    return result;
}

Decoded decode(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xEF\xBB\xBF"sv))
        return decodeUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"sv))
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"sv))
        return decodeUtf16(bytes.substr(2), true);

    bool hasNonAscii = false;
    for (const char c : bytes)
        hasNonAscii = hasNonAscii || static_cast<unsigned char>(c) >= 0x80;
    if (hasNonAscii && isValidUtf8(bytes))
        return decodeUtf8(bytes);
    return decodeShiftJis(bytes);
}

std::string readWholeFile(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw DeckError("ファイルが見つかりません。");
    // A folder, a FIFO or a device is no deck, and reading a FIFO would block.
    if (!std::filesystem::is_regular_file(status))
        throw DeckError("通常のファイルではありません。");

    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw DeckError("ファイルを開けません。");
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        throw DeckError("ファイルを読めません。");
    return bytes;
}

} // namespace

void readDeckLines(const std::filesystem::path& file, TextList& target, std::int16_t& lineCursor)
{
    const Decoded decoded = decode(readWholeFile(file));
    const std::string_view text = decoded.text;

    int lineNumber = 1;
    const auto writeLine = [&](std::string_view line) {
        if (decoded.badLine && lineNumber >= *decoded.badLine)
            return false;
        if (lineCursor == TextList::maxSize)
            throw DeckError("行が多すぎます（32767 行まで）。", lineNumber);
        target.set(lineCursor, std::string(line));
        ++lineCursor;
        ++lineNumber;
        return true;
    };

    std::size_t lineStart = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < text.size() && !stopped; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        stopped = !writeLine(text.substr(lineStart, i - lineStart));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    // The last line needs no line end; a text that ends with one adds no empty card.
    if (!stopped && lineStart < text.size())
        writeLine(text.substr(lineStart));

    if (decoded.badLine) {
        throw DeckError(std::string(decoded.encodingName) + " として読み取れない文字があります。",
                        *decoded.badLine);
    }
}

} // namespace yomiban
