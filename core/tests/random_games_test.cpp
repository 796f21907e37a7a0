// Random games against the rules: seeded random sequences of window events,
// each invoked only when the window would allow it, with the rules of the game
// checked after every event. A failure names the seed and the shortest
// sequence found that still breaks the rule.
//
// YOMIBAN_RANDOM_GAMES=N plays N sequences (default 3000; scripts/random_games.sh
// runs many more); YOMIBAN_RANDOM_GAMES_SEED=S plays only the sequence of seed S.
//
// The shuffle draws from the clock, so a sequence replayed may read its cards
// in another order; the rules hold for every order.

#include "core/frames.h"
#include "core/number_text.h"
#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"
#include "core/turns.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// The decks a Load can choose; `cards` is empty for a deck that cannot be read.
struct Deck
{
    const char* name;
    std::string bytes;
    std::optional<Strings> cards;
};

const std::vector<Deck>& decks()
{
    static const std::vector<Deck> all = {
        {"sjis-three.krt", "\x82\xA0\r\n\x82\xA2\x82\xA4\r\n\x82\xA6\x82\xA8\r\n",
         Strings{"あ", "いう", "えお"}},
        {"utf8-verses.krt", "あい、う\nかき、く\nさ\n", Strings{"あい、う", "かき、く", "さ"}},
        {"empty.krt", "", Strings{}},
        {"blank-line.krt", "きゃ\r\n\r\nふぁい、ゆ", Strings{"きゃ", "", "ふぁい、ゆ"}},
        {"utf16.krt", std::string("\xFF\xFE\x6A\x30\x01\x30\x6B\x30\x0D\x00\x0A\x00", 12),
         Strings{"な、に"}},
        {"broken-sjis.krt", "\x82\xA0\r\n\x82\x20", std::nullopt},
        {"damaged-utf8.krt", "あいう\r\nかきく\r\nさ\x81\x97し\r\n", std::nullopt},
        {"missing.krt", "", std::nullopt},
        {"folder.krt", "", std::nullopt},
    };
    return all;
}

// "て、す" in Shift_JIS, and as the reader holds it.
const char* const testDeckBytes = "\x82\xC4\x81\x41\x82\xB7\r\n";
const std::string testCard = "て、す";

// The decks and the pictures' test deck, in a folder for every game.
class DeckFolder
{
public:
    DeckFolder()
    {
        m_folder.write("50/TEST.krt", testDeckBytes);
        for (const Deck& deck : decks()) {
            if (std::string_view(deck.name) == "folder.krt")
                std::filesystem::create_directories(m_folder.path() / deck.name);
            else if (std::string_view(deck.name) != "missing.krt")
                m_folder.write(deck.name, deck.bytes);
        }
    }

    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
};

const DeckFolder& deckFolder()
{
    static const DeckFolder folder;
    return folder;
}

enum class Kind
{
    Load,
    Shuffle,
    Start,
    Next,
    Again,
    Test,
    Reset,
    Pause,
    Auto,
    Slider,
    SpeedText,
    CountText,
    Mode,
    Settings,
    Memorise,
    Replay,
    Select,
    Mark,
    Tick,
};

struct Event
{
    Kind kind = Kind::Tick;
    // The deck for Load (-1: the dialog is cancelled), the slider's value, or
    // the milliseconds a tick lets pass.
    int number = 0;
    std::string text;
    CompetitiveSettings settings;
    CardSelection selection;
};

std::string describe(const Event& event)
{
    std::ostringstream out;
    switch (event.kind) {
    case Kind::Load:
        out << "Load "
            << (event.number < 0 ? "(cancelled)"
                                 : decks()[static_cast<std::size_t>(event.number)].name);
        break;
    case Kind::Shuffle:
        out << "Shuffle";
        break;
    case Kind::Start:
        out << "Start";
        break;
    case Kind::Next:
        out << "Next";
        break;
    case Kind::Again:
        out << "Again";
        break;
    case Kind::Test:
        out << "Test";
        break;
    case Kind::Reset:
        out << "Reset";
        break;
    case Kind::Pause:
        out << "Pause";
        break;
    case Kind::Auto:
        out << "Auto";
        break;
    case Kind::Slider:
        out << "slider to " << event.number;
        break;
    case Kind::SpeedText:
        out << "speed box \"" << event.text << "\"";
        break;
    case Kind::CountText:
        out << "count box \"" << event.text << "\"";
        break;
    case Kind::Mode:
        out << "競技の読み方 on/off";
        break;
    case Kind::Settings:
        out << "settings 余韻 " << event.settings.lingerMs << ", 間 " << event.settings.pauseMs
            << ", turn gap " << event.settings.turnGapMs << ", 序歌 "
            << (event.settings.openingPoem ? "on" : "off") << ", 暗記時間 "
            << event.settings.memoriseSeconds << " s";
        break;
    case Kind::Memorise:
        out << "暗記時間";
        break;
    case Kind::Replay:
        out << "感想戦";
        break;
    case Kind::Select:
        out << "札の選択 "
            << (event.selection.cards ? "{" + describeCardNumbers(*event.selection.cards) + "}"
                                      : std::string("every card"))
            << " + " << event.selection.blankCards << " 空札";
        break;
    case Kind::Mark:
        out << "決まり字の印 on/off";
        break;
    case Kind::Tick:
        out << "+" << event.number << " ms";
        break;
    }
    return out.str();
}

// Draws a sequence of events from a seed alone, so that the seed names it.
class EventSource
{
public:
    explicit EventSource(std::uint64_t seed) : m_random(seed) {}

    std::vector<Event> sequence()
    {
        std::vector<Event> events(static_cast<std::size_t>(between(20, 150)));
        for (Event& event : events)
            event = next();
        return events;
    }

private:
    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }

    template <typename T> const T& pick(const std::vector<T>& choices)
    {
        return choices[static_cast<std::size_t>(between(0, static_cast<int>(choices.size()) - 1))];
    }

    // Beyond 0 to 10000 only a hand-edited settings file goes.
    int milliseconds()
    {
        return pick<int>({0, 1, 5, 20, 3000, 10000, between(0, 10000), -1, 10001, 2147483647});
    }

    Event next()
    {
        // Weights: ticks move the games on; Next, Start and Shuffle keep them going.
        static const std::vector<std::pair<Kind, int>> weights = {
            {Kind::Tick, 30},     {Kind::Next, 12},    {Kind::Start, 6},  {Kind::Shuffle, 6},
            {Kind::Load, 6},      {Kind::Again, 4},    {Kind::Pause, 4},  {Kind::Test, 3},
            {Kind::Reset, 3},     {Kind::Auto, 3},     {Kind::Slider, 4}, {Kind::SpeedText, 5},
            {Kind::CountText, 3}, {Kind::Settings, 3}, {Kind::Mode, 4},   {Kind::Memorise, 3},
            {Kind::Replay, 4},    {Kind::Select, 4},   {Kind::Mark, 2},
        };
        int total = 0;
        for (const auto& [kind, weight] : weights)
            total += weight;
        int draw = between(0, total - 1);
        Event event;
        for (const auto& [kind, weight] : weights) {
            if (draw < weight) {
                event.kind = kind;
                break;
            }
            draw -= weight;
        }

        switch (event.kind) {
        case Kind::Load:
            event.number = between(-1, static_cast<int>(decks().size()) - 1);
            break;
        case Kind::Slider:
            event.number = pick<int>({1, 2, 5, 10, 50, 500, 3000, between(1, 3000)});
            break;
        case Kind::SpeedText:
            event.text = pick<std::string>(
                {"1",   "3",     "10",   "20",       "３",
                 "2.5", "500.5", "3000", "3000.7",   "",
                 "0",   "0.9",   "abc",  "-3",       "3001",
                 "1e3", " 5",    "5 ",   "９９９９", std::to_string(between(1, 40))});
            break;
        case Kind::CountText:
            event.text = pick<std::string>({"", "0", "1", "2", "5", "-1", "abc", "999", "１",
                                            "99999999999999999999", " 3", "2.0"});
            break;
        case Kind::Settings:
            event.settings = {milliseconds(), milliseconds(), milliseconds(), between(0, 1) == 1,
                              pick<int>({1, 3, 125, 900})};
            break;
        case Kind::Tick:
            event.number = pick<int>({0, between(1, 30), between(1, 30), between(1, 600),
                                      between(1, 3500), between(1, 12000)});
            break;
        case Kind::Select: {
            // Every card, none, or some of the decks' up to three cards and
            // numbers no deck here has.
            const int shape = between(0, 3);
            if (shape == 1) {
                event.selection.cards = CardNumbers{};
            } else if (shape >= 2) {
                CardNumbers cards;
                for (const std::int32_t number : {1, 2, 3, 7}) {
                    if (between(0, 1) == 1)
                        cards.push_back(number);
                }
                event.selection.cards = cards;
            }
            event.selection.blankCards = pick<int>({0, 0, 1, 2, 5, -1});
            break;
        }
        default:
            break;
        }
        return event;
    }

    std::mt19937_64 m_random;
};

// A fake window that also watches what the reader does through it.
class RuleWindow : public FakeView
{
public:
    void watch(const Reader& reader) { m_reader = &reader; }

    void showFrame(const Frame& frame) override
    {
        FakeView::showFrame(frame);
        const bool fixed =
            frame.name == frame::title || frame.name == frame::start || frame.name == frame::end;
        const bool ofTheCard = frame == m_reader->cardFrames().at(m_reader->frameIndex());
        if (ofTheCard) {
            m_cardShown = m_reader->cardIndex();
            cardFrameShown = true;
        } else if (!(fixed && frame == makeFrame(deckFolder().path(), frame.name)))
            broken("showed " + frame.name + ", neither a frame of the card nor a fixed picture");
    }

    void showCount(const std::string& text) override
    {
        FakeView::showCount(text);
        countByReader = true;
    }

    void startTimer() override
    {
        FakeView::startTimer();
        if (m_reader->cardFrames().empty())
            broken("the timer started with no card being read");
        else if (m_reader->cardFrames().entries() != m_checkedCard)
            checkCardFrames();
    }

    void setTimerInterval(int milliseconds) override
    {
        FakeView::setTimerInterval(milliseconds);
        // A hold is the hold of the frame just shown, or with Auto the turn gap.
        const bool hold =
            milliseconds == m_reader->cardFrames().at(m_reader->frameIndex() - 1).hold ||
            milliseconds == holdOf(settings.turnGapMs);
        const bool inRange =
            (milliseconds >= minimumSpeed && milliseconds <= maximumSpeed) ||
            (hold && milliseconds >= 1 && milliseconds <= CompetitiveSettings::maxMilliseconds);
        if (!inRange)
            broken("timer interval " + std::to_string(milliseconds) + " ms");
    }

    void broken(const std::string& rule)
    {
        if (!problem)
            problem = rule;
    }

    std::optional<std::string> problem;
    // Whether the reader wrote the count last, rather than the user.
    bool countByReader = true;
    // Whether the event showed a frame of a card or turn.
    bool cardFrameShown = false;

private:
    // Each frame of a card or turn that starts is a fixed frame or a mora of
    // the cards it reads: the card at the card index, the one before it (a
    // competitive turn's lower verse), the card whose frames were shown last
    // (the last turn's), or the 序歌.
    void checkCardFrames()
    {
        m_checkedCard = m_reader->cardFrames().entries();
        const TextList& order = m_reader->readingOrder();
        const std::string_view cards[] = {order.at(m_reader->cardIndex()),
                                          order.at(m_reader->cardIndex() - 1),
                                          order.at(m_cardShown), openingPoem};
        for (const Frame& frame : m_checkedCard) {
            const bool fixed = frame.name == frame::blank || frame.name == frame::firstBeat ||
                               frame.name == frame::secondBeat || frame.name == frame::next ||
                               frame.name == frame::end;
            const bool ofACard = std::any_of(std::begin(cards), std::end(cards), [&](auto card) {
                return card.find(frame.name) != std::string_view::npos;
            });
            if (!fixed && !ofACard)
                broken("the frame " + frame.name + " belongs to no card being read");
        }
    }

    const Reader* m_reader = nullptr;
    std::vector<Frame> m_checkedCard;
    std::int32_t m_cardShown = 0;
};

// One game: a fresh window and reader over the shared decks.
class Game
{
public:
    Game()
    {
        m_window.attach(m_reader);
        m_window.watch(m_reader);
        m_reader.startUp();
        checkRules();
    }

    // Plays the event if the window would allow it; false when it would not.
    bool play(const Event& event)
    {
        const auto allowed = [&](Command command) { return m_window.isAvailable(command); };
        m_window.cardFrameShown = false;
        switch (event.kind) {
        case Kind::Load:
            if (!allowed(Command::Load))
                return false;
            load(event.number);
            break;
        case Kind::Shuffle:
            if (!allowed(Command::Shuffle))
                return false;
            shuffle();
            break;
        case Kind::Start:
            if (!allowed(Command::Start))
                return false;
            m_reader.run(Command::Start);
            break;
        case Kind::Next:
            if (!allowed(Command::Next))
                return false;
            m_reader.run(Command::Next);
            break;
        case Kind::Again:
            if (!allowed(Command::Again))
                return false;
            m_reader.run(Command::Again);
            break;
        case Kind::Test:
            if (!allowed(Command::Test))
                return false;
            m_reader.run(Command::Test);
            if (m_reader.testRun() && m_reader.readingOrder().at(m_reader.cardIndex()) != testCard)
                m_window.broken("Test reads another card than the test card");
            break;
        case Kind::Reset:
            if (!allowed(Command::Reset))
                return false;
            m_reader.run(Command::Reset);
            break;
        case Kind::Pause:
            if (!allowed(Command::Pause))
                return false;
            m_reader.run(Command::Pause);
            break;
        case Kind::Auto:
            m_reader.toggleAuto();
            break;
        case Kind::Slider:
            m_window.moveSlider(event.number);
            break;
        case Kind::SpeedText:
            m_window.typeSpeed(event.text);
            break;
        case Kind::CountText:
            m_window.typeCount(event.text);
            m_window.countByReader = false;
            break;
        case Kind::Mode:
            m_window.setCompetitive(!m_reader.competitiveOn());
            break;
        case Kind::Settings:
            m_window.setSettings(event.settings);
            break;
        case Kind::Memorise:
            // The window offers 暗記時間 while no card is read.
            if (allowed(Command::Pause))
                return false;
            m_reader.memorise(m_window.now);
            break;
        case Kind::Replay: {
            if (!allowed(Command::Replay))
                return false;
            const ReadingOrder lastGame = m_reader.lastGame();
            m_reader.run(Command::Replay);
            if (m_reader.lastGame() != lastGame)
                m_window.broken("感想戦 changed the game it reads again");
            if (m_window.isAvailable(Command::Pause) &&
                (m_reader.orderCards() != lastGame || !m_reader.history().replay()))
                m_window.broken("感想戦 reads other cards than the last game's, or unmarked");
            break;
        }
        case Kind::Select:
            // The dialog is open to the user at any moment.
            m_reader.setSelection(event.selection);
            break;
        case Kind::Mark:
            m_reader.setCertainMark(!m_reader.certainMarkOn());
            break;
        case Kind::Tick:
            m_window.advance(event.number);
            break;
        }
        checkRules();
        return true;
    }

    const std::optional<std::string>& problem() const { return m_window.problem; }

private:
    // 札をきる: the reading order holds the chosen cards and the 空札 asked
    // for, as far as the deck has them; with no card chosen nothing changes.
    void shuffle()
    {
        const CardSelection selection = m_reader.selection();
        const std::vector<std::string> orderBefore = m_reader.readingOrder().entries();
        const std::string availabilityBefore = m_window.availability();
        const std::size_t messagesBefore = m_window.messages.size();
        m_reader.run(Command::Shuffle);
        if (selection.cards && selection.cards->empty()) {
            if (m_reader.readingOrder().entries() != orderBefore ||
                m_window.availability() != availabilityBefore ||
                m_window.messages.size() != messagesBefore + 1)
                m_window.broken("札をきる with no card chosen changed something or said nothing");
            return;
        }
        const auto deckSize = m_reader.deck().size();
        CardNumbers chosen;
        CardNumbers blanks;
        for (const OrderedCard& card : m_reader.orderCards())
            (card.blank ? blanks : chosen).push_back(card.number);
        CardNumbers expected;
        for (std::int32_t number = 1; number <= deckSize; ++number) {
            if (!selection.cards || std::find(selection.cards->begin(), selection.cards->end(),
                                              number) != selection.cards->end())
                expected.push_back(number);
        }
        const auto available = static_cast<int>(deckSize) - static_cast<int>(expected.size());
        if (normalised(chosen) != expected)
            m_window.broken("the shuffle's chosen cards are not the selection");
        if (blanks.size() != static_cast<std::size_t>(std::min(selection.blankCards, available)))
            m_window.broken("the shuffle added another number of 空札 than asked or possible");
        if (!m_reader.lastGame().empty())
            m_window.broken("札をきる left the last game to 感想戦");
    }

    // The reading order is the deck's cards it names, each at most once.
    bool orderOfTheDeck() const
    {
        const ReadingOrder& cards = m_reader.orderCards();
        if (cards.size() != static_cast<std::size_t>(m_reader.readingOrder().size()))
            return false;
        CardNumbers numbers;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const std::int32_t number = cards[i].number;
            if (number < 1 || number > m_reader.deck().size() ||
                m_reader.readingOrder().at(static_cast<std::int32_t>(i)) !=
                    m_reader.deck().at(number - 1))
                return false;
            numbers.push_back(number);
        }
        return normalised(numbers).size() == numbers.size();
    }

    void load(int deckIndex)
    {
        const std::vector<std::string> deckBefore = m_reader.deck().entries();
        const std::vector<std::string> orderBefore = m_reader.readingOrder().entries();
        const std::string countBefore = m_window.count;
        const std::string availabilityBefore = m_window.availability();
        const std::size_t messagesBefore = m_window.messages.size();

        const Deck* deck = nullptr;
        if (deckIndex >= 0) {
            deck = &decks()[static_cast<std::size_t>(deckIndex)];
            // A cancelled dialog never reaches the reader.
            m_reader.loadDeck(deckFolder().path() / deck->name);
        }

        if (deck != nullptr && deck->cards) {
            if (m_reader.deck().entries() != *deck->cards)
                m_window.broken(std::string("Load read ") + deck->name + " wrongly");
            if (!m_reader.readingOrder().empty() || m_window.isAvailable(Command::Start))
                m_window.broken("a new deck kept the reading order of the last");
            if (m_window.count != std::to_string(deck->cards->size()))
                m_window.broken("the count after Load is not the deck's size");
            if (!m_reader.selection().everyCard() || !m_reader.lastGame().empty())
                m_window.broken("a new deck kept the selection or the game to 感想戦");
            return;
        }
        const std::size_t messages = deck != nullptr ? 1 : 0;
        if (m_window.messages.size() != messagesBefore + messages)
            m_window.broken(deck != nullptr ? "a failed Load said nothing"
                                            : "a cancelled Load showed a message");
        if (m_reader.deck().entries() != deckBefore ||
            m_reader.readingOrder().entries() != orderBefore || m_window.count != countBefore ||
            m_window.availability() != availabilityBefore)
            m_window.broken("a failed or cancelled Load changed the deck, the order or the count");
    }

    // The rules of the game, as the availability table and the reader's tests
    // give them.
    void checkRules()
    {
        const auto on = [&](Command command) { return m_window.isAvailable(command); };
        const bool reading = !m_reader.cardFrames().empty();
        const auto rule = [&](bool holds, const char* what) {
            if (!holds)
                m_window.broken(std::string(what) + " (on: " + m_window.availability() + ")");
        };

        rule(on(Command::Pause) == reading, "Pause is not on exactly while a card is read");
        rule(!on(Command::Pause) ||
                 (!on(Command::Start) && !on(Command::Next) && !on(Command::Again) &&
                  !on(Command::Shuffle) && !on(Command::Load) && !on(Command::Test)),
             "a command other than Reset is on while a card is read");
        rule(on(Command::Next) == on(Command::Again), "Next and Again are not on together");
        for (const Command command : allCommands)
            rule(on(command) == m_reader.available(command),
                 "the window offers other commands than the reader obeys");
        rule(on(Command::Load) == (!on(Command::Next) && !on(Command::Pause)),
             "Load is not on exactly outside a game");
        rule(!(on(Command::Start) || on(Command::Shuffle) || on(Command::Test)) ||
                 on(Command::Load),
             "Start, Shuffle or Test is on inside a game");
        rule(!(on(Command::Start) && on(Command::Test)), "Start and Test are on together");
        rule(on(Command::Reset) != m_reader.testRun(), "Reset is not on exactly outside a test");
        rule(!on(Command::Start) || orderOfTheDeck(),
             "Start is on without a reading order of the deck");
        rule(on(Command::Replay) ==
                 (on(Command::Shuffle) && !on(Command::Start) && !m_reader.lastGame().empty()),
             "感想戦 is not on exactly outside a game after one in which a card was read");
        for (const OrderedCard& card : m_reader.lastGame())
            rule(card.number >= 0 && card.number <= m_reader.deck().size(),
                 "the last game holds a card the deck has not");
        if (m_reader.history().hasCurrent()) {
            const auto& entries = m_reader.history().entries();
            const ReadingOrder& cards = m_reader.orderCards();
            for (std::size_t i = 0; i < entries.size() && i < cards.size(); ++i)
                rule(entries[i].number == cards[i].number && entries[i].blank == cards[i].blank,
                     "the history names other cards or 空札 than the reading order");
        }
        // The mark, once on, stays to the end of the card; never in a test run.
        const std::vector<Frame>& frames = m_reader.cardFrames().entries();
        const auto firstMarked = std::find_if(frames.begin(), frames.end(),
                                              [](const Frame& frame) { return frame.certainMark; });
        rule(std::all_of(firstMarked, frames.end(),
                         [](const Frame& frame) { return frame.certainMark; }),
             "the 決まり字 mark does not last to the end of the card");
        rule(!m_reader.testRun() || firstMarked == frames.end(), "a test run carries the mark");

        rule(!m_window.running || reading, "the timer runs with no card being read");
        const bool paused = m_window.paused;
        rule(!reading || m_window.running != paused,
             "the timer and the pause item disagree while a card is read");
        rule(reading || !paused, "the pause item reads 再開 with no card being read");
        rule(m_reader.frameIndex() >= 0 && m_reader.frameIndex() <= m_reader.cardFrames().size(),
             "the frame index is outside the card");
        rule(m_window.unpreparedFrames == 0, "a tick showed a frame other than the one prepared");
        rule(!m_window.cardFrameShown || !m_reader.countdownRunning(),
             "the countdown runs after a frame of a card or turn was shown");

        const auto count = parseWholeNumber(m_window.count);
        rule(!m_window.countByReader || (count && *count >= 0), "the count is no number");
        rule(m_reader.cardCount() == m_reader.deck().size(), "the card count is not the deck's");
    }

    RuleWindow m_window;
    Reader m_reader{m_window, deckFolder().path()};
};

struct Failure
{
    // The events played, the last of them the one after which a rule broke.
    std::vector<Event> played;
    std::string rule;
};

std::optional<Failure> play(const std::vector<Event>& events)
{
    Game game;
    std::vector<Event> played;
    for (const Event& event : events) {
        if (!game.play(event))
            continue;
        played.push_back(event);
        if (game.problem())
            return Failure{played, *game.problem()};
    }
    return std::nullopt;
}

// A sequence may fail only with some orders of the cards: it counts as failing
// when one of a few plays fails.
std::optional<Failure> fails(const std::vector<Event>& events)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto failure = play(events))
            return failure;
    }
    return std::nullopt;
}

// Drops stretches of events, from half the sequence down to single events, for
// as long as the rest still breaks a rule; each failing play ends at the event
// that breaks it, which cuts the sequence to its shortest failing prefix.
Failure shrink(Failure failure)
{
    bool shorter = true;
    while (shorter) {
        shorter = false;
        for (std::size_t length = std::max<std::size_t>(1, failure.played.size() / 2);;
             length = (length + 1) / 2) {
            for (std::size_t start = 0; start + length <= failure.played.size();) {
                std::vector<Event> candidate = failure.played;
                candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                                candidate.begin() + static_cast<std::ptrdiff_t>(start + length));
                if (auto smaller = fails(candidate)) {
                    failure = std::move(*smaller);
                    shorter = true;
                } else {
                    start += length;
                }
            }
            if (length == 1)
                break;
        }
    }
    return failure;
}

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return fallback;
    const auto number = parseWholeNumber(value);
    return number && *number >= 0 ? static_cast<std::uint64_t>(*number) : fallback;
}

} // namespace

TEST(RandomGames, EveryEventKeepsTheRulesOfTheGame)
{
    std::uint64_t first = 1;
    std::uint64_t count = environmentNumber("YOMIBAN_RANDOM_GAMES", 3000);
    if (std::getenv("YOMIBAN_RANDOM_GAMES_SEED") != nullptr) {
        first = environmentNumber("YOMIBAN_RANDOM_GAMES_SEED", 1);
        count = 1;
    }
    std::uint64_t events = 0;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        const std::vector<Event> sequence = EventSource(seed).sequence();
        events += sequence.size();
        if (const auto failure = play(sequence)) {
            const Failure shortest = shrink(*failure);
            std::ostringstream steps;
            for (std::size_t i = 0; i < shortest.played.size(); ++i)
                steps << "  " << i + 1 << ". " << describe(shortest.played[i]) << "\n";
            FAIL() << "seed " << seed << " broke a rule: " << failure->rule
                   << "\nthe shortest sequence found (" << shortest.played.size()
                   << " events) breaks: " << shortest.rule << "\n"
                   << steps.str() << "replay: YOMIBAN_RANDOM_GAMES_SEED=" << seed;
        }
    }
    RecordProperty("sequences", static_cast<int>(count));
    std::printf("%llu sequences, %llu events drawn, no rule broken\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(events));
}
