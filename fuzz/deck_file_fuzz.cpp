// The deck reader on any bytes. Each input is read twice from the same file:
// as Load reads it (an empty list, cursor 0), and as Test reads its deck (a
// cursor over a list that already holds cards, both taken from the first
// bytes). Either way the reader keeps its promises: the lines before a failure
// stay written and the failure names the line after them, the cursor and the
// list never pass 32767, cards already in the list are kept, and every line is
// UTF-8 without a line end in it.

#include "core/deck_file.h"
#include "core/utf8.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#ifdef _WIN32
#include <fstream>
#include <process.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace yomiban;
using yomiban::fuzz::require;

namespace {

// One file for every input, in a folder of this process's own. On POSIX
// systems it is written over in place rather than truncated first: ext4
// flushes a file rewritten after a truncation to zero on close, which made
// every input wait for the disk. Windows, where only the corpus is replayed,
// has no pwrite: there the file is written afresh.
class DeckFile
{
public:
    DeckFile()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("yomiban-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
#ifndef _WIN32
        m_descriptor = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (m_descriptor < 0)
            yomiban::fuzz::fail("cannot create the deck file");
#endif
    }
    ~DeckFile()
    {
#ifndef _WIN32
        ::close(m_descriptor);
#endif
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    DeckFile(const DeckFile&) = delete;
    DeckFile& operator=(const DeckFile&) = delete;

    const std::filesystem::path& write(std::string_view bytes)
    {
#ifdef _WIN32
        std::ofstream stream(m_file, std::ios::binary | std::ios::trunc);
        if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
            yomiban::fuzz::fail("cannot write the deck file");
#else
        const auto size = static_cast<ssize_t>(bytes.size());
        if (::pwrite(m_descriptor, bytes.data(), bytes.size(), 0) != size ||
            ::ftruncate(m_descriptor, size) != 0)
            yomiban::fuzz::fail("cannot write the deck file");
#endif
        return m_file;
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file = m_folder / "deck.krt";
#ifndef _WIN32
    int m_descriptor = -1;
#endif
};

// Reads `file` into `list` from `cursor` on; the line the reader failed at, if it did.
std::optional<int> read(const std::filesystem::path& file, TextList& list, std::int16_t& cursor)
{
    try {
        readDeckLines(file, list, cursor);
    } catch (const DeckError& error) {
        return error.line();
    }
    return std::nullopt;
}

// The largest deck, cards "0", "1", …, made once.
const std::vector<std::string>& numberedCards()
{
    static const std::vector<std::string> cards = [] {
        std::vector<std::string> list;
        list.reserve(TextList::maxSize);
        for (int i = 0; i < TextList::maxSize; ++i)
            list.push_back(std::to_string(i));
        return list;
    }();
    return cards;
}

// The lists the reader writes over: a few cards, or nearly the largest deck.
// A nearly full list is made once and kept from input to input, its written
// lines put back afterwards: making 32767 cards afresh, or comparing them all,
// costs many times the reading itself.
class FilledLists
{
public:
    static constexpr std::array<std::int16_t, 4> nearlyFull = {
        TextList::maxSize, TextList::maxSize - 1, TextList::maxSize - 8, TextList::maxSize - 255};

    // The first `size` numbered cards.
    TextList& take(std::int16_t size)
    {
        if (const auto index = nearlyFullIndex(size)) {
            TextList& list = m_nearlyFull[*index];
            if (list.size() != size) {
                list.clear();
                append(list, 0, size);
            }
            return list;
        }
        m_small.clear();
        append(m_small, 0, size);
        return m_small;
    }

    // Puts the numbered cards back over the lines written from `from` on;
    // lines written past the list's size are only taken away with the rest.
    void putBack(TextList& list, std::int16_t size, int from, int count)
    {
        if (list.size() != size) {
            list.clear();
            return;
        }
        for (int i = from; i < from + count; ++i)
            list.set(i, numberedCards()[static_cast<std::size_t>(i)]);
    }

    static bool isNearlyFull(std::int16_t size) { return nearlyFullIndex(size).has_value(); }

private:
    static std::optional<std::size_t> nearlyFullIndex(std::int16_t size)
    {
        const auto* const found = std::find(nearlyFull.begin(), nearlyFull.end(), size);
        if (found == nearlyFull.end())
            return std::nullopt;
        return static_cast<std::size_t>(found - nearlyFull.begin());
    }

    static void append(TextList& list, int from, int to)
    {
        for (int i = from; i < to; ++i)
            list.append(numberedCards()[static_cast<std::size_t>(i)]);
    }

    std::array<TextList, nearlyFull.size()> m_nearlyFull;
    TextList m_small;
};

// Whether list[from, to) holds the numbered cards of those places.
bool keepsCards(const TextList& list, int from, int to)
{
    const auto& lines = list.entries();
    from = std::max(from, 0);
    to = std::min<int>(to, list.size());
    return from >= to ||
           std::equal(lines.begin() + from, lines.begin() + to, numberedCards().begin() + from);
}

// The same for the places of list[from, to) outside the lines written.
bool keepsCardsAround(const TextList& list, int from, int to, int firstWritten, int afterWritten)
{
    return keepsCards(list, from, std::min(to, firstWritten)) &&
           keepsCards(list, std::max(from, afterWritten), to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DeckFile deckFile;
    static FilledLists filledLists;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path& file = deckFile.write(bytes);

    // As Load reads it.
    TextList plain;
    std::int16_t lines = 0;
    const std::optional<int> plainFailure = read(file, plain, lines);
    require(lines == plain.size(), "the cursor is not past the last line written");
    require(!plainFailure || *plainFailure == lines + 1,
            "the failure does not name the line after those written");
    for (const std::string& line : plain.entries()) {
        require(isValidUtf8(line), "a line that is not UTF-8");
        require(line.find_first_of("\r\n") == std::string::npos, "a line end inside a line");
    }

    // Over a filled list; the cursor near the start, the end of the list, or
    // the limit. The reader's callers never pass a cursor below 0 (Load starts
    // at 0, Test at most at the size of the reading order).
    yomiban::fuzz::InputBytes header(data, size);
    const std::uint8_t mode = header.byte();
    const std::uint8_t fill = header.byte();
    const std::uint8_t offset = header.byte();
    const std::int16_t filled = (mode & 1) != 0
                                    ? FilledLists::nearlyFull[fill % FilledLists::nearlyFull.size()]
                                    : std::int16_t{fill};
    int start = 0;
    switch ((mode >> 4) & 3) {
    case 0:
        start = offset;
        break;
    case 1:
        start = filled - offset;
        break;
    case 2:
        start = filled + offset;
        break;
    default:
        start = TextList::maxSize - offset;
        break;
    }
    const auto cursor = static_cast<std::int16_t>(std::clamp<int>(start, 0, TextList::maxSize));
    TextList& over = filledLists.take(filled);
    std::int16_t overCursor = cursor;
    const std::optional<int> overFailure = read(file, over, overCursor);

    const int written = overCursor - cursor;
    const int room = TextList::maxSize - cursor;
    require(overCursor <= TextList::maxSize && over.size() <= TextList::maxSize,
            "the cursor or the list passed 32767");
    require(written == std::min<int>(lines, room), "not every line that fits was written");
    require(overFailure.has_value() == (plainFailure.has_value() || lines > room),
            "failed over a filled list but not alone, or the other way round");
    require(!overFailure || *overFailure == written + 1,
            "the failure does not name the line after those written");

    // Lines go to the cursor while it is inside the list, else to its end; the
    // lines are those read alone, so they are UTF-8 too.
    const int firstWritten = std::min<int>(cursor, filled);
    const int afterWritten = firstWritten + written;
    require(over.size() == std::max<int>(filled, afterWritten),
            "the list grew by other than the lines written past its end");
    require(std::equal(over.entries().begin() + firstWritten, over.entries().begin() + afterWritten,
                       plain.entries().begin()),
            "a line written over a filled list differs");
    // A few cards are compared whole; of a nearly full list, the cards next to
    // the lines written and at both ends, where a miscount would show.
    constexpr int near = 16;
    const auto keptAround = [&](int from, int to) {
        return keepsCardsAround(over, from, to, firstWritten, afterWritten);
    };
    const bool kept = FilledLists::isNearlyFull(filled)
                          ? keptAround(0, near) && keptAround(firstWritten - near, firstWritten) &&
                                keptAround(afterWritten, afterWritten + near) &&
                                keptAround(filled - near, filled)
                          : keptAround(0, filled);
    require(kept, "a card of the filled list was changed");

    filledLists.putBack(over, filled, firstWritten, written);
    return 0;
}
