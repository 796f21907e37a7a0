#pragma once

#include <cstdint>

namespace yomiban::hall {

// The button presses of one paired connection, numbered by its page from 1:
// a repeated or reordered message is never run twice. The numbers start again
// with every pairing and every connection, so a number sent on one connection
// (a forged one included) says nothing about another's, and a refused press
// is answered, so that the phone can say so.
class CommandSequence
{
public:
    bool accept(std::uint64_t sequence)
    {
        if (sequence <= m_last)
            return false;
        m_last = sequence;
        return true;
    }

private:
    std::uint64_t m_last = 0;
};

} // namespace yomiban::hall
