#include "core/history.h"

namespace yomiban {

void History::startWith(std::string_view card)
{
    m_cards = {entryFor(card)};
    m_hasCurrent = true;
}

void History::add(std::string_view card)
{
    m_cards.push_back(entryFor(card));
    m_hasCurrent = true;
}

void History::clear()
{
    m_cards.clear();
    m_hasCurrent = false;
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
