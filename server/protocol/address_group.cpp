#include "server/protocol/address_group.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace yomiban::hall {

namespace {

std::vector<std::string_view> split(std::string_view text)
{
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    while (true) {
        const std::size_t colon = text.find(':');
        parts.push_back(text.substr(0, colon));
        if (colon == std::string_view::npos)
            return parts;
        text.remove_prefix(colon + 1);
    }
}

std::optional<std::uint16_t> group(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The eight groups of an IPv6 address, or nothing; an embedded IPv4 address
// at the end is returned apart.
std::optional<std::array<std::uint16_t, 8>> groups(std::string_view text, std::string* ipv4)
{
    std::string_view tail;
    const std::size_t gap = text.find("::");
    std::string_view head = text.substr(0, gap);
    if (gap != std::string_view::npos) {
        tail = text.substr(gap + 2);
        if (tail.find("::") != std::string_view::npos)
            return std::nullopt;
    }
    std::vector<std::string_view> last = split(gap == std::string_view::npos ? head : tail);
    std::vector<std::string_view> first =
        gap == std::string_view::npos ? std::vector<std::string_view>{} : split(head);
    std::size_t wanted = 8;
    if (!last.empty() && last.back().find('.') != std::string_view::npos) {
        *ipv4 = std::string(last.back());
        last.pop_back();
        wanted = 6;
    }
    const std::size_t given = first.size() + last.size();
    if (gap == std::string_view::npos ? given != wanted : given >= wanted)
        return std::nullopt;
    std::array<std::uint16_t, 8> result{};
    std::size_t at = 0;
    for (const std::string_view part : first) {
        const auto value = group(part);
        if (!value)
            return std::nullopt;
        result[at++] = *value;
    }
    at = wanted - last.size();
    for (const std::string_view part : last) {
        const auto value = group(part);
        if (!value)
            return std::nullopt;
        result[at++] = *value;
    }
    return result;
}

} // namespace

std::string addressGroup(std::string_view address)
{
    const std::string_view whole = address;
    address = address.substr(0, address.find('%'));
    if (address.find(':') == std::string_view::npos)
        return std::string(whole);
    std::string ipv4;
    const auto parts = groups(address, &ipv4);
    if (!parts)
        return std::string(whole);
    const bool mapped = std::all_of(parts->begin(), parts->begin() + 5,
                                    [](std::uint16_t value) { return value == 0; }) &&
                        (*parts)[5] == 0xFFFF;
    if (mapped) {
        if (!ipv4.empty())
            return ipv4;
        return std::to_string((*parts)[6] >> 8) + '.' + std::to_string((*parts)[6] & 0xFF) + '.' +
               std::to_string((*parts)[7] >> 8) + '.' + std::to_string((*parts)[7] & 0xFF);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string network;
    for (std::size_t i = 0; i < 4; ++i) {
        // Hex without leading zeros, as addresses are written.
        const std::uint16_t value = (*parts)[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (value >> shift) & 0xFu;
            started = started || digit != 0 || shift == 0;
            if (started)
                network += digits[digit];
        }
        network += ':';
    }
    return network + ":/64";
}

} // namespace yomiban::hall
