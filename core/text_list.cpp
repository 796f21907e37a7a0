#include "text_list.h"

#include <stdexcept>

namespace yomiban {

const std::string& TextList::at(std::int32_t position) const
{
    static const std::string emptyText;
    if (position < 0 || static_cast<std::size_t>(position) >= m_entries.size())
        return emptyText;
    return m_entries[static_cast<std::size_t>(position)];
}

void TextList::set(std::int32_t position, std::string text)
{
    if (position >= 0 && static_cast<std::size_t>(position) < m_entries.size())
        m_entries[static_cast<std::size_t>(position)] = std::move(text);
    else
        append(std::move(text));
}

void TextList::append(std::string text)
{
    if (m_entries.size() >= static_cast<std::size_t>(maxSize))
        throw std::length_error("TextList is full");
    m_entries.push_back(std::move(text));
}

} // namespace yomiban
