#include "core/tests/fake_window.h"

#include "core/reader.h"

#include <stdexcept>
#include <utility>

using namespace yomiban;

FakeWindow::FakeWindow(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
}

void FakeWindow::showPicture(const Frame& frame)
{
    shown.push_back({frame.name, now});
    // Fixed pictures (始, 終) come from no frame list; with nothing prepared
    // no frame of a list is due.
    if (m_inTick && prepared && !prepared->isEmpty() && *prepared != frame)
        ++unpreparedFrames;
}

void FakeWindow::prepareFrame(const Frame& frame)
{
    prepared = frame;
}

void FakeWindow::setAvailable(Command command, bool available)
{
    m_available[static_cast<std::size_t>(command)] = available;
}

bool FakeWindow::isAvailable(Command command) const
{
    return m_available[static_cast<std::size_t>(command)];
}

std::string FakeWindow::availability() const
{
    static constexpr const char* names[] = {"Start", "Next", "Again", "Shuffle",
                                            "Test",  "Load", "Reset", "Pause"};
    static_assert(std::size(names) == commandCount);
    std::string on;
    for (std::size_t i = 0; i < commandCount; ++i) {
        if (m_available[i])
            on += (on.empty() ? "" : " ") + std::string(names[i]);
    }
    return on;
}

void FakeWindow::setSliderValue(int value)
{
    if (value == slider)
        return;
    slider = value;
    m_reader->sliderChange();
}

void FakeWindow::startTimer()
{
    running = true;
    m_nextTickAt = now + interval;
}

void FakeWindow::setTimerInterval(int milliseconds)
{
    interval = milliseconds;
    m_nextTickAt = now + interval;
}

bool FakeWindow::isChecked(CheckMark mark) const
{
    return m_checked[static_cast<std::size_t>(mark)];
}

void FakeWindow::setChecked(CheckMark mark, bool checked)
{
    m_checked[static_cast<std::size_t>(mark)] = checked;
}

void FakeWindow::setCaption(Caption caption, const std::string& text)
{
    (caption == Caption::NextButton ? nextCaption : pauseCaption) = text;
}

void FakeWindow::showCountdown(const Countdown::View& view)
{
    countdown.emplace_back(view, now);
    shown.push_back({"countdown " + view.text, now});
}

void FakeWindow::advance(std::int64_t milliseconds)
{
    const std::int64_t until = now + milliseconds;
    for (;;) {
        const bool tickDue = running && m_nextTickAt <= until;
        const bool countdownDue = m_countdownAt && *m_countdownAt <= until;
        if (!tickDue && !countdownDue)
            break;
        if (countdownDue && (!tickDue || *m_countdownAt <= m_nextTickAt)) {
            now = *std::exchange(m_countdownAt, std::nullopt);
            m_reader->countdownTick();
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

int FakeWindow::playToEnd()
{
    int ticks = 0;
    while (running) {
        if (++ticks > 100000)
            throw std::runtime_error("the timer never stops");
        advance(m_nextTickAt - now);
    }
    return ticks;
}

std::string FakeWindow::shownFrame() const
{
    return shown.empty() ? std::string() : shown.back().frame;
}
