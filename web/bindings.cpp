// The module yomiban_web: the reader for a page's JavaScript. The page
// implements Module.ReaderView (web/js_reader_view.h), makes a
// Module.Reader(view, programFolder) and sends it the window's events; deck
// files are read from emscripten's file system (Module.FS), where the page
// writes what the user chose.

#include "core/reader.h"
#include "core/utf8.h"
#include "web/js_reader_view.h"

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
        .function("phase", &phaseOf);
}

} // namespace yomiban
