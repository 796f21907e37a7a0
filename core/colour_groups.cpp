#include "core/colour_groups.h"

#include "core/turns.h"

#include <map>

namespace yomiban {

namespace {

constexpr ColouredPoem poems[] = {
#include "colour_table.inc"
};

std::string withoutSpaces(std::string_view text)
{
    std::string result(text);
    for (const std::string_view space : {std::string_view(" "), std::string_view("　")}) {
        for (std::size_t at; (at = result.find(space)) != std::string::npos;)
            result.erase(at, space.size());
    }
    return result;
}

} // namespace

std::string_view colourName(Colour colour)
{
    switch (colour) {
    case Colour::Blue:
        return "青";
    case Colour::Pink:
        return "桃";
    case Colour::Yellow:
        return "黄";
    case Colour::Green:
        return "緑";
    case Colour::Orange:
        return "橙";
    }
    return {};
}

std::span<const ColouredPoem> colouredPoems()
{
    return poems;
}

std::optional<std::array<CardNumbers, allColours.size()>>
colourGroupsOf(const std::vector<std::string>& deck)
{
    if (deck.size() != std::size(poems))
        return std::nullopt;
    std::map<std::string, const ColouredPoem*, std::less<>> byUpperVerse;
    for (const ColouredPoem& poem : poems)
        byUpperVerse.emplace(std::string(poem.upperVerse), &poem);

    std::array<CardNumbers, allColours.size()> groups;
    for (std::size_t line = 0; line < deck.size(); ++line) {
        const auto found = byUpperVerse.find(withoutSpaces(splitVerses(deck[line]).upper));
        // Each poem once: a poem found is taken out of the table.
        if (found == byUpperVerse.end())
            return std::nullopt;
        groups[static_cast<std::size_t>(found->second->colour)].push_back(
            static_cast<std::int32_t>(line + 1));
        byUpperVerse.erase(found);
    }
    return groups;
}

} // namespace yomiban
