#pragma once

#include <algorithm>
#include <cstdint>

namespace yomiban::hall {

// How many messages one connection may send: a page asks the time five times
// when it connects and then every few seconds, a paired phone sends a button
// press at a time. A short burst and a steady rate cover both many times
// over; a connection that sends more is not a page of ours.
class MessageBudget
{
public:
    static constexpr double burst = 30;
    static constexpr double perSecond = 5;

    // Whether one more message at `nowMs` is within the budget.
    bool take(std::int64_t nowMs)
    {
        if (m_lastMs >= 0)
            m_left =
                std::min(burst, m_left + static_cast<double>(nowMs - m_lastMs) * perSecond / 1000);
        m_lastMs = nowMs;
        if (m_left < 1)
            return false;
        m_left -= 1;
        return true;
    }

private:
    double m_left = burst;
    std::int64_t m_lastMs = -1;
};

} // namespace yomiban::hall
