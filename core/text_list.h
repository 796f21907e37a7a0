#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yomiban {

// An ordered list of UTF-8 texts. Reading past the end gives the empty text, and
// the size is a 16-bit count, so the list never holds more than 32767 entries.
class TextList
{
public:
    static constexpr std::int16_t maxSize = INT16_MAX;

    std::int16_t size() const { return static_cast<std::int16_t>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }

    const std::string& at(std::int32_t position) const;

    // Replaces the entry below the size; at or beyond the size the text is appended.
    void set(std::int32_t position, std::string text);
    // Throws std::length_error when the list is full.
    void append(std::string text);
    void clear() { m_entries.clear(); }

    const std::vector<std::string>& entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

} // namespace yomiban
