#include "core/tests/fake_view.h"

#include "core/reader.h"

#include <stdexcept>
#include <utility>

using namespace yomiban;

void FakeView::showFrame(const Frame& frame)
{
    shown.push_back({frame.name, now});
    // Fixed pictures (始, 終) come from no frame list; with nothing prepared
    // no frame of a list is due.
    if (m_inTick && prepared && !prepared->isEmpty() && *prepared != frame)
        ++unpreparedFrames;
}

void FakeView::prepareFrame(const Frame& frame)
{
    prepared = frame;
}

bool FakeView::isAvailable(Command command) const
{
    return m_available[indexOf(command)];
}

std::string FakeView::availability() const
{
    static constexpr const char* names[] = {"Start", "Next",  "Again", "Shuffle", "Test",
                                            "Load",  "Reset", "Pause", "Replay"};
    static_assert(std::size(names) == commandCount);
    std::string on;
    for (std::size_t i = 0; i < commandCount; ++i) {
        if (!m_available[i])
            continue;
        // Appended in two steps: GCC 12 at -O3 warns (-Wrestrict) on " " + string.
        if (!on.empty())
            on += ' ';
        on += names[i];
    }
    return on;
}

void FakeView::typeSpeed(const std::string& text)
{
    speed = text;
    m_reader->speedTyped(text);
}

void FakeView::typeCount(const std::string& text)
{
    count = text;
    m_reader->countEdited(text);
}

void FakeView::moveSlider(int value)
{
    slider = value;
    m_reader->sliderMoved(value);
}

void FakeView::setCompetitive(bool on)
{
    m_reader->setCompetitive(on);
}

void FakeView::setSettings(const CompetitiveSettings& timings)
{
    settings = timings;
    m_reader->setCompetitiveSettings(timings);
}

void FakeView::startTimer()
{
    running = true;
    m_nextTickAt = now + interval;
}

void FakeView::setTimerInterval(int milliseconds)
{
    interval = milliseconds;
    m_nextTickAt = now + interval;
}

void FakeView::showCountdown(const Countdown::View& view)
{
    countdown.emplace_back(view, now);
    shown.push_back({"countdown " + view.text, now});
}

void FakeView::advance(std::int64_t milliseconds)
{
    const std::int64_t until = now + milliseconds;
    for (;;) {
        const bool tickDue = running && m_nextTickAt <= until;
        const bool countdownDue = m_countdownAt && *m_countdownAt <= until;
        if (!tickDue && !countdownDue)
            break;
        if (countdownDue && (!tickDue || *m_countdownAt <= m_nextTickAt)) {
            now = *std::exchange(m_countdownAt, std::nullopt);
            m_reader->countdownTick(now);
            continue;
        }
        now = m_nextTickAt;
        m_nextTickAt += interval;
        m_inTick = true;
        m_reader->frameTick();
        m_inTick = false;
    }
    now = until;
}

int FakeView::playToEnd()
{
    int ticks = 0;
    while (running) {
        if (++ticks > 100000)
            throw std::runtime_error("the timer never stops");
        advance(m_nextTickAt - now);
    }
    return ticks;
}

std::string FakeView::shownFrame() const
{
    return shown.empty() ? std::string() : shown.back().frame;
}
