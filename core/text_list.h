#pragma once

#include "core/frame.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace yomiban {

// An ordered list whose size is a 16-bit count, so that it never holds more
// than 32767 entries. Reading past the end gives an empty entry; writing at or
// beyond the size appends.
template <typename Entry> class BoundedList
{
public:
    static constexpr std::int16_t maxSize = INT16_MAX;

    std::int16_t size() const { return static_cast<std::int16_t>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }

    const Entry& at(std::int32_t position) const
    {
        static const Entry emptyEntry{};
        if (position < 0 || static_cast<std::size_t>(position) >= m_entries.size())
            return emptyEntry;
        return m_entries[static_cast<std::size_t>(position)];
    }

    void set(std::int32_t position, Entry entry)
    {
        if (position >= 0 && static_cast<std::size_t>(position) < m_entries.size())
            m_entries[static_cast<std::size_t>(position)] = std::move(entry);
        else
            append(std::move(entry));
    }

    // Throws std::length_error when the list is full.
    void append(Entry entry)
    {
        if (m_entries.size() >= static_cast<std::size_t>(maxSize))
            throw std::length_error("the list is full");
        m_entries.push_back(std::move(entry));
    }

    void clear() { m_entries.clear(); }

    // Room for `count` entries in all, within the limit: a hint that saves the
    // copies of a growing list, never a change of what the list holds.
    void reserve(std::size_t count)
    {
        m_entries.reserve(std::min(count, static_cast<std::size_t>(maxSize)));
    }

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// The deck and the reading order.
using TextList = BoundedList<std::string>;
// The frames of the card being read.
using FrameList = BoundedList<Frame>;

} // namespace yomiban
