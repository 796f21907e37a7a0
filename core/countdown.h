#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yomiban {

// The memorisation time (暗記時間) before a match: a countdown "mm:ss"; at two
// minutes left the call "あと2分" for 5 seconds, after which the countdown goes
// on in a warning colour; at 0:00 the call "始め" for 3 seconds; then it is
// over. Players who cannot hear the calls see them. Everything follows from the
// start time on a monotonic clock, so the countdown neither gains nor loses
// time however late its updates come.
class Countdown
{
public:
    static constexpr std::int64_t warningAtMs = std::int64_t{2} * 60 * 1000;
    static constexpr std::int64_t warningCallMs = 5000;
    static constexpr std::int64_t startCallMs = 3000;
    static constexpr int maxSeconds = 30 * 60;

    struct View
    {
        std::string text;    // "14:59", "あと2分" or "始め"
        bool warned = false; // the last two minutes: shown in the warning colour
        bool call = false;   // a call rather than the time

        friend bool operator==(const View&, const View&) = default;
    };

    void start(std::int64_t nowMs, std::int64_t durationMs);
    void cancel() { m_endMs.reset(); }
    bool running() const { return m_endMs.has_value(); }

    // What to show at `nowMs`; nothing once the countdown is over or cancelled.
    std::optional<View> viewAt(std::int64_t nowMs) const;
    // When what is shown next changes after `nowMs`; nothing once it is over.
    std::optional<std::int64_t> nextChangeAfter(std::int64_t nowMs) const;

private:
    // The time left, negative while 始め is shown; none once nothing is.
    std::optional<std::int64_t> msLeftWhileShown(std::int64_t nowMs) const;

    std::optional<std::int64_t> m_endMs;
    bool m_hasWarning = false;
};

} // namespace yomiban
