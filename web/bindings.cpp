// The module yomiban_web: the reader for a page's JavaScript. The page
// implements Module.ReaderView (web/js_reader_view.h), makes a
// Module.Reader(view, programFolder) and sends it the window's events; deck
// files are read from emscripten's file system (Module.FS), where the page
// writes what the user chose.

#include "core/reader.h"
#include "core/utf8.h"
#include "ui/timing/frame_schedule.h"
#include "web/js_reader_view.h"

#include <cmath>
#include <emscripten/bind.h>

namespace yomiban {

namespace {

Reader* makeReader(ReaderView& view, const std::string& programFolder)
{
    return new Reader(view, pathFromUtf8(programFolder));
}

void loadDeck(Reader& reader, const std::string& file)
{
    reader.loadDeck(pathFromUtf8(file));
}

// Milliseconds of the monotonic clock as JavaScript numbers (performance.now()).
void memorise(Reader& reader, double nowMs)
{
    reader.memorise(static_cast<std::int64_t>(nowMs));
}

void countdownTick(Reader& reader, double nowMs)
{
    reader.countdownTick(static_cast<std::int64_t>(nowMs));
}

int phaseOf(const Reader& reader)
{
    return static_cast<int>(reader.phase());
}

// The frame timer's schedule for a page's refreshes, in milliseconds as
// requestAnimationFrame gives them (fractions kept to the nanosecond).
class PageSchedule
{
public:
    void start(double nowMs) { m_schedule.start(ns(nowMs)); }
    void stop() { m_schedule.stop(); }
    void setInterval(int milliseconds, double nowMs)
    {
        m_schedule.setInterval(milliseconds, ns(nowMs));
    }
    bool isDue(double nowMs) const { return m_schedule.isDue(ns(nowMs)); }
    void beginTick(double wokeMs) { m_schedule.beginTick(ns(wokeMs)); }
    void frameShown(double atMs) { m_schedule.frameShown(ns(atMs)); }
    void endTick() { m_schedule.endTick(); }
    bool running() const { return m_schedule.running(); }
    bool inTick() const { return m_schedule.inTick(); }
    int interval() const { return m_schedule.interval(); }
    double nextDue() const { return ms(m_schedule.nextDue()); }
    double tickDue() const { return ms(m_schedule.tickDue()); }
    bool reanchored() const { return m_schedule.reanchored(); }

private:
    static FrameSchedule::Nanoseconds ns(double milliseconds)
    {
        return static_cast<FrameSchedule::Nanoseconds>(
            std::llround(milliseconds * FrameSchedule::nanosecondsPerMillisecond));
    }
    static double ms(FrameSchedule::Nanoseconds nanoseconds)
    {
        return static_cast<double>(nanoseconds) / FrameSchedule::nanosecondsPerMillisecond;
    }

    FrameSchedule m_schedule;
};

std::string speedTextOf(const Reader& reader)
{
    return reader.speedText();
}

} // namespace

EMSCRIPTEN_BINDINGS(yomiban_web)
{
    using namespace emscripten;

    enum_<Command>("Command")
        .value("Start", Command::Start)
        .value("Next", Command::Next)
        .value("Again", Command::Again)
        .value("Shuffle", Command::Shuffle)
        .value("Test", Command::Test)
        .value("Load", Command::Load)
        .value("Reset", Command::Reset)
        .value("Pause", Command::Pause)
        .value("Replay", Command::Replay);

    class_<ReaderView>("ReaderView").allow_subclass<JsReaderView>("JsReaderView");

    class_<Reader>("Reader")
        .constructor(&makeReader, allow_raw_pointers())
        .function("startUp", &Reader::startUp)
        .function("run", &Reader::run)
        .function("loadDeck", &loadDeck)
        .function("available", &Reader::available)
        .function("speedTyped", &Reader::speedTyped)
        .function("countEdited", &Reader::countEdited)
        .function("sliderMoved", &Reader::sliderMoved)
        .function("toggleAuto", &Reader::toggleAuto)
        .function("setCompetitive", &Reader::setCompetitive)
        .function("setCertainMark", &Reader::setCertainMark)
        .function("setStartLead", &Reader::setStartLead)
        .function("frameTick", &Reader::frameTick)
        .function("memorise", &memorise)
        .function("countdownTick", &countdownTick)
        .function("phase", &phaseOf)
        .function("speedText", &speedTextOf)
        .function("autoNext", &Reader::autoNext)
        .function("testRun", &Reader::testRun);

    class_<PageSchedule>("FrameSchedule")
        .constructor<>()
        .function("start", &PageSchedule::start)
        .function("stop", &PageSchedule::stop)
        .function("setInterval", &PageSchedule::setInterval)
        .function("isDue", &PageSchedule::isDue)
        .function("beginTick", &PageSchedule::beginTick)
        .function("frameShown", &PageSchedule::frameShown)
        .function("endTick", &PageSchedule::endTick)
        .function("running", &PageSchedule::running)
        .function("inTick", &PageSchedule::inTick)
        .function("interval", &PageSchedule::interval)
        .function("nextDue", &PageSchedule::nextDue)
        .function("tickDue", &PageSchedule::tickDue)
        .function("reanchored", &PageSchedule::reanchored);
}

} // namespace yomiban
