#include "core/cp932_table.h"

#include <algorithm>
#include <iterator>

namespace yomiban::cp932 {

namespace {

struct Entry
{
    std::uint16_t key;
    std::uint16_t value;
};

#include "cp932_table.inc"

template <std::size_t size>
std::optional<std::uint16_t> find(const Entry (&entries)[size], char32_t key)
{
    const auto* const found =
        std::lower_bound(std::begin(entries), std::end(entries), key,
                         [](const Entry& entry, char32_t wanted) { return entry.key < wanted; });
    if (found == std::end(entries) || found->key != key)
        return std::nullopt;
    return found->value;
}

} // namespace

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::optional<char32_t> characterOf(std::uint16_t code)
{
    return find(readingEntries, code);
}

std::optional<std::uint16_t> codeOf(char32_t character)
{
    return find(writingEntries, character);
}

} // namespace yomiban::cp932
