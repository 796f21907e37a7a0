#include "core/deck_file.h"

#include "core/encoding.h"
#include "core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace yomiban {

DeckError::DeckError(const std::string& reason, int line)
    : std::runtime_error(line > 0 ? std::to_string(line) + "行目: " + reason : reason), m_line(line)
{
}

namespace {

// 1-based number of the line that starts after the line ends in `prefix`.
int lineNumberAfter(std::string_view prefix)
{
    int line = 1;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] == '\n' ||
            (prefix[i] == '\r' && (i + 1 == prefix.size() || prefix[i + 1] != '\n')))
            ++line;
    }
    return line;
}

DeckError badCharacter(const char* encoding, int line)
{
    return DeckError(std::string(encoding) + " として読み取れない文字があります。", line);
}

// Cuts decoded text, which may arrive in pieces, into lines at CR LF, CR and
// LF, and hands each complete line on.
class LineSplitter
{
public:
    explicit LineSplitter(std::function<void(std::string_view)> writeLine)
        : m_writeLine(std::move(writeLine))
    {
    }

    void feed(std::string_view piece)
    {
        // A CR at the end of the last piece and an LF at the start of this one are one line end.
        if (m_afterCr && !piece.empty() && piece.front() == '\n')
            piece.remove_prefix(1);
        m_afterCr = false;

        // memchr scans far faster than a loop over every character; CR and LF
        // are each searched for once per stretch of text.
        const char* const end = piece.data() + piece.size();
        const auto next = [end](const char* from, char c) {
            const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
            return found != nullptr ? static_cast<const char*>(found) : end;
        };
        const char* lineStart = piece.data();
        const char* nextCr = next(lineStart, '\r');
        const char* nextLf = next(lineStart, '\n');
        while (nextCr != end || nextLf != end) {
            const char* lineEnd = std::min(nextCr, nextLf);
            const std::string_view line(lineStart, static_cast<std::size_t>(lineEnd - lineStart));
            if (m_partial.empty()) {
                m_writeLine(line);
            } else {
                m_writeLine(m_partial.append(line));
                m_partial.clear();
            }
            lineStart = lineEnd + 1;
            if (lineEnd == nextCr) {
                if (lineStart == end)
                    m_afterCr = true;
                else if (*lineStart == '\n')
                    ++lineStart;
            }
            if (nextCr < lineStart)
                nextCr = next(lineStart, '\r');
            if (nextLf < lineStart)
                nextLf = next(lineStart, '\n');
        }
        m_partial.append(lineStart, end);
    }

    // The last line needs no line end; text that ends with one adds no empty card.
    void finish()
    {
        if (!m_partial.empty())
            m_writeLine(m_partial);
        m_partial.clear();
    }

private:
    std::function<void(std::string_view)> m_writeLine;
    std::string m_partial;
    bool m_afterCr = false;
};

void readUtf8(std::string_view bytes, LineSplitter& lines)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = utf8CharLength(bytes, pos);
        if (length == 0) {
            lines.feed(bytes.substr(0, pos));
            throw badCharacter("UTF-8", lineNumberAfter(bytes.substr(0, pos)));
        }
        pos += length;
    }
    lines.feed(bytes);
    lines.finish();
}

void readUtf16(std::string_view bytes, bool bigEndian, LineSplitter& lines)
{
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string text;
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
        appendUtf8(text, unit);
    }
    lines.feed(text);
    if (i < bytes.size())
        throw badCharacter("UTF-16", lineNumberAfter(text));
    lines.finish();
}

void readShiftJis(std::string_view bytes, LineSplitter& lines)
{
    std::optional<EncodingConverter> converter;
    try {
        converter.emplace("UTF-8", "CP932");
    } catch (const std::runtime_error&) {
        throw DeckError("Shift_JIS の文字コード変換を使えません。");
    }
    // A Shift_JIS character is at most 3 bytes of UTF-8, so a small deck (the
    // test deck, say) needs a small buffer; a large one is decoded in pieces.
    const std::size_t pieceSize = std::min(std::size_t{256} * 1024, 3 * bytes.size() + 3);
    try {
        converter->convert(
            bytes, [&lines](std::string_view piece) { lines.feed(piece); }, pieceSize);
    } catch (const EncodingError& error) {
        throw badCharacter("Shift_JIS", lineNumberAfter(bytes.substr(0, error.offset())));
    }
    lines.finish();
}

struct FileBytes
{
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

FileBytes readWholeFile(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw DeckError("ファイルが見つかりません。");
    // A folder, a FIFO or a device is no deck, and reading a FIFO would block.
    if (!std::filesystem::is_regular_file(status))
        throw DeckError("通常のファイルではありません。");

    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream)
        throw DeckError("ファイルを開けません。");
    const std::streamoff size = stream.tellg();
    if (size < 0 || !stream.seekg(0))
        throw DeckError("ファイルを読めません。");
    if (static_cast<std::uintmax_t>(size) > maxDeckFileBytes)
        throw DeckError("ファイルが大きすぎます（32 MiB まで）。");
    // Left uninitialised, as the file overwrites it (std::make_unique_for_overwrite,
    // which emscripten's libc++ lacks).
    FileBytes bytes{std::unique_ptr<char[]>(new char[static_cast<std::size_t>(size)]),
                    static_cast<std::size_t>(size)};
    if (!stream.read(bytes.data.get(), size))
        throw DeckError("ファイルを読めません。");
    return bytes;
}

// Whether a file that is not valid UTF-8 is mostly valid UTF-8 all the same.
// Shift_JIS text read as UTF-8 now and then forms a valid multi-byte sequence by
// chance, but far more often does not; a UTF-8 file with a few damaged bytes is
// the other way round. Three valid sequences per invalid byte tell them apart.
// They are counted over the whole of a file of up to 256 KiB (any usual deck)
// and over stretches spread evenly across a larger one, so that where the
// damage sits decides nothing, and judging a file of 32 MiB takes no longer
// than judging one of 256 KiB.
bool isDamagedUtf8(std::string_view bytes)
{
    constexpr std::size_t stretches = 64;
    constexpr std::size_t stretchBytes = 4096;
    std::size_t valid = 0;
    std::size_t invalid = 0;
    // A character that runs on past `to` counts whole.
    const auto countFrom = [&](std::size_t pos, std::size_t to) {
        while (pos < to) {
            if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
                ++pos;
                continue;
            }
            const std::size_t length = utf8CharLength(bytes, pos);
            if (length == 0) {
                ++invalid;
                ++pos;
            } else {
                ++valid;
                pos += length;
            }
        }
    };

    if (bytes.size() <= stretches * stretchBytes) {
        countFrom(0, bytes.size());
    } else {
        const std::size_t step = (bytes.size() - stretchBytes) / (stretches - 1);
        for (std::size_t i = 0; i < stretches; ++i) {
            // A stretch starts at a character: not at the trail bytes of one cut in two.
            std::size_t from = i * step;
            for (int trail = 0;
                 trail < 3 && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80; ++trail)
                ++from;
            countFrom(from, i * step + stretchBytes);
        }
        // Stretches of little but ASCII hold too few characters to judge by.
        if (valid + invalid < 64) {
            valid = 0;
            invalid = 0;
            countFrom(0, bytes.size());
        }
    }
    // Stretches without an invalid byte still come from a file with one.
    return valid > 0 && valid >= 3 * invalid;
}

} // namespace

void readDeckLines(const std::filesystem::path& file, TextList& target, std::int16_t& lineCursor)
{
    const FileBytes contents = readWholeFile(file);
    const std::string_view bytes = contents.view();

    // The list grows by a line per line end; knowing roughly how many there
    // are up front spares it the copies of growing (a UTF-16 deck may count a
    // few too many, which costs nothing).
    target.reserve(static_cast<std::size_t>(lineCursor) +
                   static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);

    int lineNumber = 1;
    LineSplitter lines([&](std::string_view line) {
        if (lineCursor == TextList::maxSize)
            throw DeckError("行が多すぎます（32767 行まで）。", lineNumber);
        target.set(lineCursor, std::string(line));
        ++lineCursor;
        ++lineNumber;
    });

    using namespace std::string_view_literals;
    if (bytes.starts_with("\xEF\xBB\xBF"sv)) {
        readUtf8(bytes.substr(3), lines);
    } else if (bytes.starts_with("\xFF\xFE"sv)) {
        readUtf16(bytes.substr(2), false, lines);
    } else if (bytes.starts_with("\xFE\xFF"sv)) {
        readUtf16(bytes.substr(2), true, lines);
    } else {
        const bool hasNonAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        if (hasNonAscii && (isValidUtf8(bytes) || isDamagedUtf8(bytes)))
            readUtf8(bytes, lines);
        else
            readShiftJis(bytes, lines);
    }
}

} // namespace yomiban
