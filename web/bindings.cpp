// The module yomiban_web: the reader for a page's JavaScript. The page
// implements Module.ReaderView (web/js_reader_view.h), makes a
// Module.Reader(view, programFolder) and sends it the window's events; deck
// files are read from emscripten's file system (Module.FS), where the page
// writes what the user chose.

#include "core/colour_groups.h"
#include "core/kimariji.h"
#include "core/number_text.h"
#include "core/reader.h"
#include "core/utf8.h"
#include "ui/timing/frame_schedule.h"
#include "web/js_reader_view.h"

#include <algorithm>
#include <cmath>
#include <emscripten/bind.h>

namespace yomiban {

namespace {

using emscripten::typed_memory_view;
using emscripten::val;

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

// A deck read in a worker (readDeckText there), handed to the page's reader in
// pieces of whole lines, one a refresh, so that no refresh waits for a whole
// large deck (or for the memory it takes to grow at once).
class DeckText
{
public:
    explicit DeckText(int lines) : m_lines(lines) {}

    // Room for the next piece, as a Uint8Array on the module's memory: valid
    // until the memory next grows, so the page fills it at once (one copy,
    // where passing the text as a string would copy it byte by byte).
    val room(int bytes)
    {
        m_piece.resize(static_cast<std::size_t>(std::max(0, bytes)));
        return val(
            typed_memory_view(m_piece.size(), reinterpret_cast<unsigned char*>(m_piece.data())));
    }

    // Takes the lines of the piece in room(): each ends with an LF but the
    // deck's last, which ends the last piece. Whether the list is whole.
    bool takePiece(bool last)
    {
        std::size_t at = 0;
        while (m_read.cursor < m_lines) {
            const std::size_t end = m_piece.find('\n', at);
            if (end == std::string::npos) {
                if (last && m_read.cursor + 1 == m_lines)
                    add(m_piece.substr(at));
                break;
            }
            add(m_piece.substr(at, end - at));
            at = end + 1;
        }
        return m_read.cursor >= m_lines;
    }

    DeckRead take() { return std::move(m_read); }

private:
    void add(std::string line)
    {
        m_read.deck.set(m_read.cursor, std::move(line));
        ++m_read.cursor;
    }

    std::string m_piece;
    int m_lines = 0;
    DeckRead m_read;
};

// In the worker: the deck file read whole, as {failure, text, lines}: the
// reason it could not be read, or its lines joined by LF (a line holds no LF)
// as bytes and how many there are.
val readDeckText(const std::string& file)
{
    const DeckRead read = readDeck(pathFromUtf8(file));
    val result = val::object();
    result.set("failure", read.failure ? val(*read.failure) : val::null());
    std::string text;
    for (std::int16_t i = 0; i < read.cursor; ++i) {
        if (i > 0)
            text += '\n';
        text += read.deck.at(i);
    }
    result.set("text", val::global("Uint8Array")
                           .new_(val(typed_memory_view(
                               text.size(), reinterpret_cast<const unsigned char*>(text.data())))));
    result.set("lines", read.cursor);
    return result;
}

void adoptDeckText(Reader& reader, const std::string& fileName, DeckText& text)
{
    reader.adoptDeck(fileName, text.take());
}

void refuseDeck(Reader& reader, const std::string& fileName, const std::string& failure)
{
    reader.adoptDeck(fileName, DeckRead{TextList(), 0, failure});
}

val numbersValue(const CardNumbers& numbers)
{
    val list = val::array();
    for (const std::int32_t number : numbers)
        list.call<void>("push", number);
    return list;
}

CardNumbers numbersFrom(const val& list)
{
    CardNumbers numbers;
    const int length = list["length"].as<int>();
    for (int i = 0; i < length; ++i)
        numbers.push_back(list[i].as<std::int32_t>());
    return numbers;
}

// 競技の読み方's timings as {lingerMs, pauseMs, turnGapMs, openingPoem,
// memoriseSeconds}.
val competitiveSettingsOf(const Reader& reader)
{
    const CompetitiveSettings& settings = reader.competitiveSettings();
    val value = val::object();
    value.set("lingerMs", settings.lingerMs);
    value.set("pauseMs", settings.pauseMs);
    value.set("turnGapMs", settings.turnGapMs);
    value.set("openingPoem", settings.openingPoem);
    value.set("memoriseSeconds", settings.memoriseSeconds);
    return value;
}

void setCompetitiveSettings(Reader& reader, const val& value)
{
    CompetitiveSettings settings;
    settings.lingerMs = value["lingerMs"].as<int>();
    settings.pauseMs = value["pauseMs"].as<int>();
    settings.turnGapMs = value["turnGapMs"].as<int>();
    settings.openingPoem = value["openingPoem"].as<bool>();
    settings.memoriseSeconds = value["memoriseSeconds"].as<int>();
    reader.setCompetitiveSettings(settings);
}

// 札の選択 as {cards: numbers, or null for every card, blankCards}.
val selectionOf(const Reader& reader)
{
    const CardSelection& selection = reader.selection();
    val value = val::object();
    value.set("cards", selection.cards ? numbersValue(*selection.cards) : val::null());
    value.set("blankCards", selection.blankCards);
    return value;
}

void setSelection(Reader& reader, const val& value)
{
    CardSelection selection;
    if (!value["cards"].isNull())
        selection.cards = numbersFrom(value["cards"]);
    selection.blankCards = value["blankCards"].as<int>();
    reader.setSelection(std::move(selection));
}

// 読んだ札 as {replay, current, entries: [{number, text, blank, kimariji}]}.
val historyOf(const Reader& reader)
{
    const History& history = reader.history();
    val entries = val::array();
    for (const HistoryEntry& entry : history.entries()) {
        val item = val::object();
        item.set("number", entry.number);
        item.set("text", entry.text);
        item.set("blank", entry.blank);
        item.set("kimariji", entry.kimariji);
        entries.call<void>("push", item);
    }
    val value = val::object();
    value.set("replay", history.replay());
    value.set("current", history.hasCurrent());
    value.set("entries", entries);
    return value;
}

// The deck's average verse lengths in morae as {upper, lower}; null for no deck.
int deckSizeOf(const Reader& reader)
{
    return reader.deck().size();
}

val verseLengthsOf(const Reader& reader)
{
    if (reader.deck().empty())
        return val::null();
    const VerseLengths lengths = averageVerseMorae(reader.deck());
    val value = val::object();
    value.set("upper", lengths.upper);
    value.set("lower", lengths.lower);
    return value;
}

// The five colour groups of the deck as [{name, numbers}]; null for a deck
// that is not the Hyakunin Isshu.
val colourGroupsOfDeck(const Reader& reader)
{
    std::vector<std::string> cards(reader.deck().entries().begin(), reader.deck().entries().end());
    const auto groups = colourGroupsOf(cards);
    if (!groups)
        return val::null();
    val list = val::array();
    for (std::size_t i = 0; i < allColours.size(); ++i) {
        val group = val::object();
        group.set("name", std::string(colourName(allColours[i])));
        group.set("numbers", numbersValue((*groups)[i]));
        list.call<void>("push", group);
    }
    return list;
}

// Every card's 決まり字 among the deck: [{length, text, sameUpperVerse}],
// length null for a card without one.
val kimarijiOf(const Reader& reader)
{
    const std::vector<std::string> cards(reader.deck().entries().begin(),
                                         reader.deck().entries().end());
    const std::vector<DeckKimariji> kimariji = deckKimariji(cards);
    val list = val::array();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        val item = val::object();
        item.set("length",
                 kimariji[i].length ? val(static_cast<int>(*kimariji[i].length)) : val::null());
        item.set("text", kimariji[i].length
                             ? std::string(firstCharacters(cards[i], *kimariji[i].length))
                             : std::string());
        item.set("sameUpperVerse", kimariji[i].sameUpperVerse);
        list.call<void>("push", item);
    }
    return list;
}

val speedForUpperVerseOf(double upperMorae, int milliseconds)
{
    const auto speed = speedForUpperVerse(upperMorae, milliseconds);
    return speed ? val(*speed) : val::null();
}

val wholeNumberOf(const std::string& text)
{
    const auto number = parseWholeNumber(text);
    return number ? val(static_cast<double>(*number)) : val::null();
}

// {numbers, error}: error empty when the text was understood.
val cardNumbersOf(const std::string& text, int deckSize)
{
    const ParsedNumbers parsed = parseCardNumbers(text, deckSize);
    val value = val::object();
    value.set("numbers", numbersValue(parsed.numbers));
    value.set("error", parsed.error);
    return value;
}

std::string describeNumbers(const val& list)
{
    return describeCardNumbers(numbersFrom(list));
}

val tensOf(int tens, int deckSize)
{
    return numbersValue(numbersOfTens(tens, deckSize));
}

val endingIn(int digit, int deckSize)
{
    return numbersValue(numbersEndingIn(digit, deckSize));
}

// The deck's cards, as its lines.
val deckOf(const Reader& reader)
{
    val cards = val::array();
    for (const std::string& card : reader.deck().entries())
        cards.call<void>("push", card);
    return cards;
}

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
        .function("adoptDeckText", &adoptDeckText)
        .function("refuseDeck", &refuseDeck)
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
        .function("deck", &deckOf)
        .function("deckSize", &deckSizeOf)
        .function("autoNext", &Reader::autoNext)
        .function("testRun", &Reader::testRun)
        .function("certainMarkOn", &Reader::certainMarkOn)
        .function("competitiveSettings", &competitiveSettingsOf)
        .function("setCompetitiveSettings", &setCompetitiveSettings)
        .function("selection", &selectionOf)
        .function("setSelection", &setSelection)
        .function("history", &historyOf)
        .function("verseLengths", &verseLengthsOf)
        .function("colourGroups", &colourGroupsOfDeck)
        .function("kimariji", &kimarijiOf);

    function("speedForUpperVerse", &speedForUpperVerseOf);
    function("parseWholeNumber", &wholeNumberOf);
    function("parseCardNumbers", &cardNumbersOf);
    function("describeCardNumbers", &describeNumbers);
    function("numbersOfTens", &tensOf);
    function("numbersEndingIn", &endingIn);
    constant("longestHoldMs", CompetitiveSettings::maxMilliseconds);
    constant("largestDeck", static_cast<int>(TextList::maxSize));
    constant("minimumSpeed", minimumSpeed);
    constant("maximumSpeed", maximumSpeed);
    constant("longestMemoriseMinutes", Countdown::maxSeconds / 60);

    class_<DeckText>("DeckText")
        .constructor<int>()
        .function("room", &DeckText::room)
        .function("takePiece", &DeckText::takePiece);
    function("readDeckText", &readDeckText);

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
