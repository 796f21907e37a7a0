#include "core/reader.h"

#include "core/deck_file.h"
#include "core/frames.h"
#include "core/kimariji.h"
#include "core/number_text.h"
#include "core/shuffle.h"
#include "core/test_card.h"
#include "core/utf8.h"

#include <algorithm>
#include <new>
#include <utility>

namespace yomiban {

std::string speedMessage()
{
    return "数値を入力して下さい\n（" + std::to_string(minimumSpeed) + "～" +
           std::to_string(maximumSpeed) + " ミリ秒）";
}

Reader::Reader(ReaderView& view, std::filesystem::path programFolder)
    : m_view(view), m_programFolder(std::move(programFolder))
{
}

bool Reader::available(Command command) const
{
    return availabilityIn(m_phase, m_testRun)[indexOf(command)];
}

void Reader::setPhase(Phase phase)
{
    m_phase = phase;
    publishAvailability();
}

void Reader::publishAvailability()
{
    const Availability now = availabilityIn(m_phase, m_testRun);
    if (m_shownAvailability == now)
        return;
    m_shownAvailability = now;
    m_view.showAvailability(now);
}

void Reader::run(Command command)
{
    if (!available(command))
        return;
    switch (command) {
    case Command::Start:
        start();
        break;
    case Command::Next:
        next();
        break;
    case Command::Again:
        again();
        break;
    case Command::Shuffle:
        shuffle();
        break;
    case Command::Test:
        test();
        break;
    case Command::Reset:
        reset();
        break;
    case Command::Pause:
        pause();
        break;
    case Command::Replay:
        replay();
        break;
    case Command::Load:
        // The window asks for the file, then calls loadDeck().
        break;
    }
}

void Reader::showFixedPicture(std::string_view frameName)
{
    m_view.showFrame(makeFrame(m_programFolder, frameName));
}

void Reader::setCount(std::string text)
{
    m_countText = std::move(text);
    m_view.showCount(m_countText);
}

void Reader::setSpeedText(std::string text)
{
    m_speedText = std::move(text);
    m_view.showSpeed(m_speedText);
}

void Reader::setSlider(int value)
{
    if (value == m_slider)
        return;
    m_view.showSlider(value);
    sliderMoved(value);
}

void Reader::startFrameTimer()
{
    m_view.startTimer();
    m_view.setTimerInterval(typedInterval(m_speedText, m_slider));
}

void Reader::startUp()
{
    m_view.stopTimer();
    m_view.setTimerInterval(typedInterval(m_speedText, m_slider));
    setPhase(Phase::Opened);
    m_frameIndex = 0;
    setSpeedText(std::to_string(m_slider));
    m_view.setTimerInterval(m_slider);
    showFixedPicture(frame::title);
    setCount("0");
}

DeckRead readDeck(const std::filesystem::path& file)
{
    // Read into a fresh list, so that a file that cannot be read loses nothing.
    DeckRead read;
    try {
        readDeckLines(file, read.deck, read.cursor);
    } catch (const DeckError& error) {
        read.failure = error.what();
    } catch (const std::bad_alloc&) {
        read.failure = std::string(outOfMemoryReason);
    }
    if (read.failure) {
        read.deck = TextList();
        read.cursor = 0;
    }
    return read;
}

void Reader::loadDeck(const std::filesystem::path& file)
{
    if (!available(Command::Load))
        return;
    adoptDeck(utf8FromPath(file.filename()), readDeck(file));
}

void Reader::adoptDeck(const std::string& fileName, DeckRead read)
{
    if (!available(Command::Load))
        return;
    if (read.failure) {
        showLoadFailure(fileName + "\n" + *read.failure);
        return;
    }
    m_deck = std::move(read.deck);
    m_cardFrames.clear();
    m_order.clear();
    m_orderCards.clear();
    m_lastGame.clear();
    // The selection named cards of the old deck.
    const bool selectionReset = !m_selection.everyCard();
    m_selection = {};
    m_lineCursor = read.cursor;
    m_history.clear();
    m_view.historyChanged();
    // The reading order went with the old deck: the new one needs a shuffle
    // first. A shuffle took テスト away, and a new deck does not bring it back.
    const bool afterShuffle = m_phase == Phase::Shuffled || m_phase == Phase::ReloadedAfterShuffle;
    setPhase(afterShuffle ? Phase::ReloadedAfterShuffle : Phase::Unshuffled);
    setCount(std::to_string(m_deck.size()));
    m_cardCount = m_deck.size();
    m_view.deckChanged();
    if (selectionReset)
        m_view.showMessage(std::string(selectionResetMessage));
}

void Reader::setSelection(CardSelection selection)
{
    if (selection.cards) {
        CardNumbers cards =
            splitByDeck(normalised(std::move(*selection.cards)), m_deck.size()).inDeck;
        if (cards.size() == static_cast<std::size_t>(m_deck.size()))
            selection.cards.reset();
        else
            selection.cards = std::move(cards);
    }
    selection.blankCards = std::max(0, selection.blankCards);
    m_selection = std::move(selection);
}

void Reader::showLoadFailure(const std::string& detail)
{
    m_view.showMessage(std::string(loadFailedMessage) + "\n" + detail);
}

void Reader::shuffle()
{
    if (m_selection.cards && m_selection.cards->empty()) {
        m_view.showMessage(std::string(noCardChosenMessage));
        return;
    }
    std::string note;
    if (m_selection.everyCard()) {
        shuffleDeck(m_deck, m_order, m_shuffleOrder, m_cardCount);
        // Slot k + 1 holds the deck position of the order's card k, from 1.
        m_orderCards.assign(static_cast<std::size_t>(m_order.size()), {});
        for (std::size_t i = 0; i < m_orderCards.size(); ++i)
            m_orderCards[i].number = m_shuffleOrder[i + 1];
    } else {
        CardNumbers chosen;
        if (m_selection.cards) {
            chosen = *m_selection.cards;
        } else {
            for (std::int32_t number = 1; number <= m_deck.size(); ++number)
                chosen.push_back(number);
        }
        const std::int32_t available = blankCardsAvailable(m_deck.size(), chosen);
        if (m_selection.blankCards > available) {
            note = available == 0 ? std::string(noBlankCardsMessage)
                                  : "選んだ札のほかにある " + std::to_string(available) +
                                        " 枚を、すべて空札に加えます。";
        }
        std::mt19937_64 generator = freshGenerator();
        m_orderCards = drawReadingOrder(m_deck.size(), chosen, m_selection.blankCards, generator);
        m_order.clear();
        m_order.reserve(m_orderCards.size());
        for (const OrderedCard& card : m_orderCards)
            m_order.append(m_deck.at(card.number - 1));
    }
    // 札をきる ends the 感想戦 of the game before.
    m_lastGame.clear();
    setCount(std::to_string(m_order.size()));
    setPhase(Phase::Shuffled);
    if (!note.empty())
        m_view.showMessage(note);
}

void Reader::start()
{
    m_cardIndex = 0;
    setCount(std::to_string(m_order.size()));
    if (!checkAndApplySpeed())
        return;
    beginGame(false);
}

void Reader::replay()
{
    if (!checkAndApplySpeed())
        return;
    // The deck is the one the last game was read from: Load ends the 感想戦.
    TextList order;
    order.reserve(m_lastGame.size());
    for (const OrderedCard& card : m_lastGame)
        order.append(card.number > 0 ? m_deck.at(card.number - 1) : std::string());
    m_order = std::move(order);
    m_orderCards = m_lastGame;
    m_cardIndex = 0;
    setCount(std::to_string(m_order.size()));
    beginGame(true);
}

void Reader::beginGame(bool replay)
{
    auto frames = buildCard();
    if (!frames)
        return;
    playCard(std::move(*frames), frame::start);
    m_replay = replay;
    if (!replay)
        m_lastGame.clear();
    recordCard(true);
}

void Reader::recordCard(bool first)
{
    const OrderedCard card = static_cast<std::size_t>(m_cardIndex) < m_orderCards.size()
                                 ? m_orderCards[static_cast<std::size_t>(m_cardIndex)]
                                 : OrderedCard{};
    const std::string& text = m_order.at(m_cardIndex);
    const auto length = kimarijiLength(m_order.entries(), static_cast<std::size_t>(m_cardIndex),
                                       static_cast<std::size_t>(m_cardIndex));
    const std::string_view kimariji = length ? firstCharacters(text, *length) : std::string_view();
    if (first)
        m_history.startWith(card.number, text, card.blank, kimariji, m_replay);
    else
        m_history.add(card.number, text, card.blank, kimariji);
    if (!m_replay)
        m_lastGame.push_back(card);
    m_view.historyChanged();
}

void Reader::markCertainFrames(FrameList& frames) const
{
    const auto index = static_cast<std::size_t>(m_cardIndex);
    const auto length = kimarijiLength(m_order.entries(), index, index);
    if (!length)
        return;
    const std::string_view upper = splitVerses(m_order.at(m_cardIndex)).upper;
    const std::size_t mora = countMorae(firstCharacters(upper, *length)) - 1;
    // Each mora follows its blank: in a classic card after the count-in's
    // three frames, in a competitive turn before the closing blank and 次.
    std::size_t at = 3 + 2 * mora + 1;
    if (competitive()) {
        const std::size_t upperFrames = 2 * countMorae(upper);
        const auto size = static_cast<std::size_t>(frames.size());
        if (size < upperFrames + 2)
            return;
        at = size - 2 - upperFrames + 2 * mora + 1;
    }
    // A verse cut short for the frame list may not reach it.
    const std::vector<std::string> morae = cutMorae(upper, mora + 1);
    if (morae.size() != mora + 1 || frames.at(static_cast<std::int32_t>(at)).name != morae.back())
        return;
    for (auto i = static_cast<std::int32_t>(at); i < frames.size(); ++i) {
        Frame marked = frames.at(i);
        marked.certainMark = true;
        frames.set(i, std::move(marked));
    }
}

void Reader::next()
{
    const auto count = parseWholeNumber(m_countText);
    // An emptied or edited box, or a count at or below 0, ends the game.
    if (count && *count > 1) {
        setCount(std::to_string(*count - 1));
        if (m_cardIndex < TextList::maxSize)
            ++m_cardIndex;
        readCard();
        recordCard(false);
        return;
    }

    // The competitive reading ends with the last card's lower verse.
    if (competitive()) {
        const std::string& lastCard = m_order.at(m_cardIndex);
        if (!splitVerses(lastCard).lower.empty()) {
            if (auto turn = buildTurn(Turn{lastCard, std::nullopt})) {
                setCount("0");
                m_cardIndex = 0;
                m_lastTurn = true;
                playCard(std::move(*turn));
                return;
            }
        }
    }
    finishDeck(true);
}

void Reader::finishDeck(bool showEnd)
{
    if (m_history.hasCurrent()) {
        m_history.finishCurrent();
        m_view.historyChanged();
    }
    setCount("0");
    m_cardIndex = 0;
    if (showEnd)
        showFixedPicture(frame::end);
    m_view.stopTimer();
    // After a test run the deck needs Reset (or a new Load) before a game.
    const Phase over = m_testRun ? Phase::Opened : phaseAfterGame();
    m_testRun = false;
    setPhase(over);
}

void Reader::again()
{
    readCard();
}

std::vector<std::string> Reader::frameNames() const
{
    try {
        return deckFrameNames(withTestDeck(m_deck, m_deck.size(), testDeckPath()).order);
    } catch (const DeckError&) {
    } catch (const std::bad_alloc&) {
    }
    return deckFrameNames(m_deck);
}

std::filesystem::path Reader::testDeckPath() const
{
    return m_programFolder / pathFromUtf8(pictureFolderName) / pathFromUtf8(testDeckName);
}

void Reader::test()
{
    if (!checkAndApplySpeed())
        return;

    // Read the test deck into a copy of the reading order first, so that a
    // missing test deck changes nothing.
    const std::filesystem::path testDeck = testDeckPath();
    std::optional<TestOrder> withTest;
    std::optional<FrameList> frames;
    try {
        withTest = withTestDeck(m_order, m_lineCursor, testDeck);
        frames = buildCard(withTest->order.at(m_cardIndex));
    } catch (const DeckError&) {
        m_view.showMessage(std::string(testDeckFailedMessage) + "\n" + utf8FromPath(testDeck));
        return;
    } catch (const std::bad_alloc&) {
        m_view.showMessage(std::string(testDeckFailedMessage) + "\n" +
                           std::string(outOfMemoryReason));
        return;
    }
    if (!frames)
        return;

    setCount("1");
    m_testRun = true;
    m_order = std::move(withTest->order);
    // The test card is no card of the deck.
    m_orderCards.clear();
    m_lineCursor = withTest->lineCursor;
    playCard(std::move(*frames));
}

void Reader::reset()
{
    m_frameIndex = 0;
    m_lineCursor = 0;
    m_cardIndex = 0;
    m_lastTurn = false;
    m_holding = false;
    m_leadPicture.reset();
    cancelCountdown();
    m_history.clear();
    m_view.historyChanged();
    showFixedPicture(frame::title);
    m_view.stopTimer();
    m_view.prepareFrame({});
    m_replay = false;
    setPhase(phaseAfterGame());
    m_view.showPaused(false);
    setCount(std::to_string(m_deck.size()));
    m_order.clear();
    m_orderCards.clear();
    m_cardFrames.clear();
}

Phase Reader::phaseAfterGame() const
{
    return m_lastGame.empty() ? Phase::Unshuffled : Phase::AfterGame;
}

void Reader::toggleAuto()
{
    m_auto = !m_auto;
    m_view.showAuto(m_auto);
}

std::optional<FrameList> Reader::buildCard(std::string_view cardText)
{
    try {
        FrameList frames;
        std::string morae;
        buildFrames(cardText, m_programFolder, frames, morae);
        return frames;
    } catch (const std::bad_alloc&) {
        showLoadFailure(std::string(outOfMemoryReason));
        return std::nullopt;
    }
}

std::optional<FrameList> Reader::buildTurn(const Turn& turn)
{
    try {
        FrameList frames;
        std::string morae;
        yomiban::buildTurn(turn, m_settings, m_programFolder, frames, morae);
        return frames;
    } catch (const std::bad_alloc&) {
        showLoadFailure(std::string(outOfMemoryReason));
        return std::nullopt;
    }
}

std::optional<FrameList> Reader::buildCard()
{
    std::optional<FrameList> frames;
    if (!competitive()) {
        frames = buildCard(m_order.at(m_cardIndex));
    } else {
        Turn turn{std::nullopt, m_order.at(m_cardIndex)};
        if (m_cardIndex > 0)
            turn.previous = m_order.at(m_cardIndex - 1);
        frames = buildTurn(turn);
    }
    if (frames && m_certainMark && !m_testRun)
        markCertainFrames(*frames);
    return frames;
}

bool Reader::competitive() const
{
    return !m_testRun && m_competitive;
}

void Reader::playCard(FrameList frames, std::string_view firstPicture)
{
    // Every reading passes here, so the reading takes the picture box from the
    // countdown whichever command starts it.
    cancelCountdown();
    // With pages in the hall, the card begins the lead after the click: its
    // first frame, a fixed picture (始) included, reaches them before it is
    // due. Without, the fixed picture shows at once.
    m_leadPicture.reset();
    if (!firstPicture.empty() && m_startLeadMs > 0)
        m_leadPicture = std::string(firstPicture);
    else if (!firstPicture.empty())
        showFixedPicture(firstPicture);
    m_cardFrames = std::move(frames);
    prepareNextFrame();
    m_holding = false;
    startFrameTimer();
    const int interval = typedInterval(m_speedText, m_slider);
    if (m_leadPicture || m_startLeadMs > interval) {
        m_view.setTimerInterval(m_leadPicture ? m_startLeadMs : std::max(interval, m_startLeadMs));
        m_holding = true;
    }
    setPhase(Phase::Reading);
    m_view.showPaused(false);
}

void Reader::readCard()
{
    if (auto frames = buildCard())
        playCard(std::move(*frames));
}

void Reader::memorise(std::int64_t nowMs)
{
    const int seconds = std::clamp(m_settings.memoriseSeconds, 1, Countdown::maxSeconds);
    m_countdown.start(nowMs, std::int64_t{seconds} * 1000);
    showCountdown(nowMs);
}

void Reader::countdownTick(std::int64_t nowMs)
{
    if (m_countdown.running())
        showCountdown(nowMs);
}

void Reader::showCountdown(std::int64_t nowMs)
{
    if (const auto view = m_countdown.viewAt(nowMs)) {
        m_view.showCountdown(*view);
        m_view.setCountdownTimer(m_countdown.nextChangeAfter(nowMs));
        return;
    }
    // Over: the title picture again.
    cancelCountdown();
}

void Reader::cancelCountdown()
{
    if (!m_countdown.running())
        return;
    m_countdown.cancel();
    m_view.setCountdownTimer(std::nullopt);
    showFixedPicture(frame::title);
}

void Reader::frameTick()
{
    if (m_leadPicture) {
        // The fixed picture the click started the card with, after the lead;
        // the card's frames from the next tick at the speed.
        showFixedPicture(*std::exchange(m_leadPicture, std::nullopt));
        m_view.setTimerInterval(typedInterval(m_speedText, m_slider));
        m_holding = false;
        prepareNextFrame();
        return;
    }
    if (m_frameIndex < m_cardFrames.size()) {
        const Frame& frame = m_cardFrames.at(m_frameIndex);
        m_view.showFrame(frame);
        ++m_frameIndex;
        // A held frame stays for its hold; the frame after it at the speed again.
        if (frame.hold > 0) {
            m_view.setTimerInterval(frame.hold);
            m_holding = true;
        } else if (m_holding) {
            m_view.setTimerInterval(typedInterval(m_speedText, m_slider));
            m_holding = false;
        }
    }
    if (m_frameIndex >= m_cardFrames.size())
        finishCard();
    else
        prepareNextFrame();
}

void Reader::prepareNextFrame()
{
    const Frame next =
        m_leadPicture ? makeFrame(m_programFolder, *m_leadPicture) : m_cardFrames.at(m_frameIndex);
    m_view.prepareFrame(next);
    tellFramesAfter(next);
}

void Reader::tellFramesAfter(const Frame& next)
{
    const int interval = typedInterval(m_speedText, m_slider);
    const auto stays = [interval](const Frame& frame) {
        return frame.hold > 0 ? frame.hold : interval;
    };
    std::vector<Frame> after;
    int ahead = stays(next);
    for (std::int32_t i = m_leadPicture ? m_frameIndex : m_frameIndex + 1;
         i < m_cardFrames.size() && ahead < framesAheadMs; ++i) {
        after.push_back(m_cardFrames.at(i));
        ahead += stays(after.back());
    }
    m_view.prepareFramesAfter(after, interval);
}

void Reader::finishCard()
{
    m_frameIndex = 0;
    m_lineCursor = 0;
    m_view.stopTimer();
    m_view.prepareFrame({});
    m_cardFrames.clear();
    m_holding = false;
    if (std::exchange(m_lastTurn, false)) {
        finishDeck(false);
        return;
    }
    setPhase(Phase::CardRead);
    if (!m_auto)
        return;
    const bool turnGap = competitive();
    next();
    // The next turn's first frame comes after the turn gap, not one interval.
    if (turnGap && m_phase == Phase::Reading) {
        m_view.setTimerInterval(holdOf(m_settings.turnGapMs));
        m_holding = true;
    }
}

void Reader::pause()
{
    if (m_phase == Phase::Reading) {
        m_view.stopTimer();
        setPhase(Phase::Paused);
        m_view.showPaused(true);
    } else {
        m_view.startTimer();
        setPhase(Phase::Reading);
        m_view.showPaused(false);
    }
}

void Reader::sliderMoved(int value)
{
    if (value == m_slider)
        return;
    m_slider = value;
    setSpeedText(std::to_string(value));
    // A hold keeps its length; the new speed applies from the frame after it.
    if (!m_holding)
        m_view.setTimerInterval(value);
    // The frames ahead come at the new speed.
    if (m_phase == Phase::Reading && !m_leadPicture && m_frameIndex < m_cardFrames.size())
        tellFramesAfter(m_cardFrames.at(m_frameIndex));
}

bool Reader::checkAndApplySpeed()
{
    const auto speed = acceptedSpeed(m_speedText);
    if (!speed) {
        m_view.showMessage(speedMessage());
        setSlider(defaultSpeed);
        setSpeedText(std::to_string(defaultSpeed));
        return false;
    }
    setSlider(*speed);
    return true;
}

} // namespace yomiban
