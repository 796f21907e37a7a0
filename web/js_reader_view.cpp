/*
 * Passes the reader's calls on its view to the page's JavaScript object, each to the method of the
 * same name. Text, numbers and flags go through embind as they are, while frames, lists and the
 * countdown are first built as plain objects and arrays. The calls are synchronous and drop what
 * JavaScript returns, so a promise from the page is not awaited. Names are strings looked up at
 * run time: a misspelt one still compiles and fails only when called.
 */
#include "web/js_reader_view.h"

#include "core/utf8.h"

using emscripten::val;

namespace yomiban {

namespace {

// Builds a fresh object each time, with null for picture when the frame has none; a path goes over
// as UTF-8, which embind expects of a std::string.
val frameValue(const Frame& frame)
{
    val value = val::object();
    value.set("name", frame.name);
    value.set("picture", frame.picture ? val(utf8FromPath(*frame.picture)) : val::null());
    value.set("hold", frame.hold);
    value.set("certainMark", frame.certainMark);
    return value;
}

} // namespace

void JsReaderView::showFrame(const Frame& frame)
{
    call<void>("showFrame", frameValue(frame));
}

void JsReaderView::prepareFrame(const Frame& frame)
{
    call<void>("prepareFrame", frameValue(frame));
}

void JsReaderView::prepareFramesAfter(const std::vector<Frame>& frames, int intervalMs)
{
    val list = val::array();
    for (const Frame& frame : frames)
        list.call<void>("push", frameValue(frame));
    call<void>("prepareFramesAfter", list, intervalMs);
}

void JsReaderView::showAvailability(const Availability& available)
{
    // The flags carry no names, so the page can tell them apart only by their place in the array.
    val list = val::array();
    for (const bool offered : available)
        list.call<void>("push", offered);
    call<void>("showAvailability", list);
}

void JsReaderView::showCount(const std::string& text)
{
    call<void>("showCount", text);
}

void JsReaderView::showSpeed(const std::string& text)
{
    call<void>("showSpeed", text);
}

void JsReaderView::showSlider(int value)
{
    call<void>("showSlider", value);
}

void JsReaderView::showAuto(bool on)
{
    call<void>("showAuto", on);
}

void JsReaderView::showPaused(bool paused)
{
    call<void>("showPaused", paused);
}

void JsReaderView::startTimer()
{
    call<void>("startTimer");
}

void JsReaderView::stopTimer()
{
    call<void>("stopTimer");
}

void JsReaderView::setTimerInterval(int milliseconds)
{
    call<void>("setTimerInterval", milliseconds);
}

void JsReaderView::showCountdown(const Countdown::View& view)
{
    val value = val::object();
    value.set("text", view.text);
    value.set("warned", view.warned);
    value.set("call", view.call);
    call<void>("showCountdown", value);
}

// JavaScript numbers hold every millisecond of the monotonic clock exactly
// (up to 2^53), so no BigInt is needed.
void JsReaderView::setCountdownTimer(std::optional<std::int64_t> atMs)
{
    // An empty optional becomes null, which stays distinct from a time of 0.
    call<void>("setCountdownTimer", atMs ? val(static_cast<double>(*atMs)) : val::null());
}

void JsReaderView::historyChanged()
{
    call<void>("historyChanged");
}

void JsReaderView::deckChanged()
{
    call<void>("deckChanged");
}

void JsReaderView::showMessage(const std::string& text)
{
    call<void>("showMessage", text);
}

} // namespace yomiban
