#include "core/history.h"

namespace yomiban {

std::vector<std::string> History::cards() const
{
    std::vector<std::string> texts;
    texts.reserve(m_entries.size());
    for (const HistoryEntry& entry : m_entries)
        texts.push_back(entry.text);
    return texts;
}

void History::startWith(std::int32_t number, std::string_view text, bool blank,
                        std::string_view kimariji, bool replay)
{
    m_entries.clear();
    m_replay = replay;
    add(number, text, blank, kimariji);
}

void History::add(std::int32_t number, std::string_view text, bool blank, std::string_view kimariji)
{
    m_entries.push_back({number, entryFor(text), blank, entryFor(kimariji)});
    m_hasCurrent = true;
}

void History::clear()
{
    m_entries.clear();
    m_hasCurrent = false;
    m_replay = false;
}

std::string History::entryFor(std::string_view card)
{
    if (card.size() <= longestEntry)
        return std::string(card);
    std::size_t end = longestEntry;
    // Cut before a character, never inside one.
    while (end > 0 && (static_cast<unsigned char>(card[end]) & 0xC0) == 0x80)
        --end;
    return std::string(card.substr(0, end)) + "…";
}

} // namespace yomiban
