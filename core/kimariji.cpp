#include "core/kimariji.h"

#include "core/turns.h"
#include "core/utf8.h"

#include <algorithm>
#include <numeric>

namespace yomiban {

namespace {

// Above every code point: a byte that starts no valid character.
constexpr char32_t strayByte = 0x110000;

bool isOSound(char32_t c)
{
    static constexpr std::u32string_view oSounds = U"おこごそぞとどのほぼぽもよろょぉ";
    return oSounds.find(c) != std::u32string_view::npos;
}

// Walks an upper verse sound by sound, one per character of the text.
class Sounds
{
public:
    explicit Sounds(std::string_view card) : m_text(splitVerses(card).upper) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    char32_t next()
    {
        const std::size_t length = utf8CharLength(m_text, m_pos);
        char32_t c = length == 0 ? strayByte + static_cast<unsigned char>(m_text[m_pos])
                                 : heardAs(codePointAt(m_text, m_pos, length));
        m_pos += std::max<std::size_t>(1, length);
        m_previous = c;
        return c;
    }

private:
    char32_t heardAs(char32_t c) const
    {
        if (c >= U'ァ' && c <= U'ヶ')
            c -= U'ァ' - U'ぁ';
        switch (c) {
        case U'を':
            return U'お';
        case U'ゐ':
            return U'い';
        case U'ゑ':
            return U'え';
        case U'う':
            // A long お: おう, こう, きょう.
            return isOSound(m_previous) ? U'お' : c;
        default:
            return c;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    char32_t m_previous = 0;
};

std::size_t soundLength(std::string_view card)
{
    std::size_t length = 0;
    for (Sounds sounds(card); !sounds.atEnd(); sounds.next())
        ++length;
    return length;
}

// How many sounds the two upper verses share from their beginning, and how
// they compare in the order of their sounds.
struct Comparison
{
    std::size_t common = 0;
    int order = 0;
};

Comparison compareSounds(std::string_view a, std::string_view b)
{
    Comparison result;
    Sounds first(a);
    Sounds second(b);
    while (!first.atEnd() && !second.atEnd()) {
        const char32_t x = first.next();
        const char32_t y = second.next();
        if (x != y) {
            result.order = x < y ? -1 : 1;
            return result;
        }
        ++result.common;
    }
    result.order = first.atEnd() == second.atEnd() ? 0 : (first.atEnd() ? -1 : 1);
    return result;
}

// The length after which a verse of `length` sounds differs from every other
// that shares `longestCommon` sounds with it at most; nothing when it never does.
std::optional<std::size_t> lengthAfter(std::size_t longestCommon, std::size_t length)
{
    if (longestCommon >= length)
        return std::nullopt;
    return longestCommon + 1;
}

} // namespace

std::optional<std::size_t> kimarijiLength(const std::vector<std::string>& cards, std::size_t which,
                                          std::size_t from)
{
    if (which >= cards.size())
        return std::nullopt;
    std::size_t longestCommon = 0;
    for (std::size_t i = from; i < cards.size(); ++i) {
        if (i != which)
            longestCommon = std::max(longestCommon, compareSounds(cards[which], cards[i]).common);
    }
    return lengthAfter(longestCommon, soundLength(cards[which]));
}

std::vector<DeckKimariji> deckKimariji(const std::vector<std::string>& cards)
{
    // In the order of their sounds, a card shares the most with a neighbour.
    std::vector<std::size_t> sorted(cards.size());
    std::iota(sorted.begin(), sorted.end(), std::size_t{0});
    std::stable_sort(sorted.begin(), sorted.end(), [&cards](std::size_t a, std::size_t b) {
        return compareSounds(cards[a], cards[b]).order < 0;
    });

    std::vector<DeckKimariji> result(cards.size());
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        const std::string& card = cards[sorted[at]];
        std::size_t longestCommon = 0;
        bool same = false;
        for (const std::size_t neighbour : {at - 1, at + 1}) {
            if (neighbour >= sorted.size()) // at - 1 wraps round at the start
                continue;
            const Comparison comparison = compareSounds(card, cards[sorted[neighbour]]);
            longestCommon = std::max(longestCommon, comparison.common);
            same = same || comparison.order == 0;
        }
        result[sorted[at]] = {lengthAfter(longestCommon, soundLength(card)), same};
    }
    return result;
}

std::string_view firstCharacters(std::string_view card, std::size_t length)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < length && pos < card.size(); ++i)
        pos += std::max<std::size_t>(1, utf8CharLength(card, pos));
    return card.substr(0, pos);
}

} // namespace yomiban
