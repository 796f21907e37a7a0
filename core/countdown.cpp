#include "core/countdown.h"

#include <algorithm>
#include <string>

namespace yomiban {

namespace {

// The whole seconds left, rounded up: 14:59.2 left shows 15:00 until it is 14:59.
std::int64_t secondsShown(std::int64_t leftMs)
{
    return (leftMs + 999) / 1000;
}

// 0 to 99. Built digit by digit: GCC 12 at -O3 warns (-Wrestrict) on "0" + to_string.
std::string twoDigits(std::int64_t value)
{
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::string clockText(std::int64_t seconds)
{
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

} // namespace

void Countdown::start(std::int64_t nowMs, std::int64_t durationMs)
{
    m_endMs = nowMs + durationMs;
    // A countdown of two minutes or less has no moment at which two are left.
    m_hasWarning = durationMs > warningAtMs;
}

std::optional<std::int64_t> Countdown::msLeftWhileShown(std::int64_t nowMs) const
{
    // 始め stays for a while after the end; after that nothing is shown.
    if (!m_endMs || *m_endMs - nowMs <= -startCallMs)
        return std::nullopt;
    return *m_endMs - nowMs;
}

std::optional<Countdown::View> Countdown::viewAt(std::int64_t nowMs) const
{
    const auto left = msLeftWhileShown(nowMs);
    if (!left)
        return std::nullopt;
    const std::int64_t leftMs = *left;
    if (leftMs <= 0)
        return View{"始め", true, true};
    const bool warned = m_hasWarning && leftMs <= warningAtMs;
    if (warned && leftMs > warningAtMs - warningCallMs)
        return View{"あと2分", true, true};
    return View{clockText(secondsShown(leftMs)), warned, false};
}

std::optional<std::int64_t> Countdown::nextChangeAfter(std::int64_t nowMs) const
{
    const auto left = msLeftWhileShown(nowMs);
    if (!left)
        return std::nullopt;
    const std::int64_t leftMs = *left;
    if (leftMs <= 0)
        return *m_endMs + startCallMs;
    if (m_hasWarning && leftMs > warningAtMs - warningCallMs && leftMs <= warningAtMs)
        return *m_endMs - (warningAtMs - warningCallMs);
    // The next whole second of the time left, or a call, whichever comes first.
    std::int64_t next = *m_endMs - (secondsShown(leftMs) - 1) * 1000;
    if (m_hasWarning && leftMs > warningAtMs)
        next = std::min(next, *m_endMs - warningAtMs);
    return next;
}

} // namespace yomiban
