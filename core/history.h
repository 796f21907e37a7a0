#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// The cards read in this game (読んだ札), in order: a card read again adds
// nothing. The last one is marked while it is being read.
class History
{
public:
    // A real card is a line of a few dozen characters; a huge one is kept by
    // its first bytes and "…" rather than copied whole.
    static constexpr std::size_t longestEntry = 240;

    const std::vector<std::string>& cards() const { return m_cards; }
    bool hasCurrent() const { return m_hasCurrent; }

    // A new game that begins with `card`, being read.
    void startWith(std::string_view card);
    // The next card of the game, being read.
    void add(std::string_view card);
    // The card being read is over for good: the game ended.
    void finishCurrent() { m_hasCurrent = false; }
    void clear();

    static std::string entryFor(std::string_view card);

private:
    std::vector<std::string> m_cards;
    bool m_hasCurrent = false;
};

} // namespace yomiban
