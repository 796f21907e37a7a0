#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yomiban {

// One card read in a game.
struct HistoryEntry
{
    // Its line in the deck, from 1; 0 for an empty card read past the end of
    // the order.
    std::int32_t number = 0;
    std::string text;
    // 空札: not on the field, so that nobody takes it for a fault.
    bool blank = false;
    // The 決まり字 it had at the moment it was read, among the cards of the
    // game not yet read; empty when it had none.
    std::string kimariji;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The cards read in this game (読んだ札), in order: a card read again adds
// nothing. The last one is marked while it is being read.
class History
{
public:
    // A real card is a line of a few dozen characters; a huge one is kept by
    // its first bytes and "…" rather than copied whole.
    static constexpr std::size_t longestEntry = 240;

    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    // The cards' texts alone.
    std::vector<std::string> cards() const;
    bool hasCurrent() const { return m_hasCurrent; }
    // The game is a 感想戦: the cards of the game before, read again.
    bool replay() const { return m_replay; }

    // A new game that begins with card `number`, being read. Its text and
    // 決まり字 are kept shortened (entryFor).
    void startWith(std::int32_t number, std::string_view text, bool blank = false,
                   std::string_view kimariji = {}, bool replay = false);
    // The next card of the game, being read.
    void add(std::int32_t number, std::string_view text, bool blank = false,
             std::string_view kimariji = {});
    // The card being read is over for good: the game ended.
    void finishCurrent() { m_hasCurrent = false; }
    void clear();

    static std::string entryFor(std::string_view card);

private:
    std::vector<HistoryEntry> m_entries;
    bool m_hasCurrent = false;
    bool m_replay = false;
};

} // namespace yomiban
