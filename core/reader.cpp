#include "core/reader.h"

#include "core/deck_file.h"
#include "core/frames.h"
#include "core/number_text.h"
#include "core/shuffle.h"
#include "core/turns.h"
#include "core/utf8.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace yomiban {

Reader::Reader(WindowOps& window) : m_window(window) {}

void Reader::switchCommands(std::initializer_list<std::pair<Command, bool>> switches)
{
    for (const auto& [command, available] : switches)
        m_window.setAvailable(command, available);
}

void Reader::showFixedPicture(std::string_view frameName)
{
    m_window.showPicture(makeFrame(m_window.programFolder(), frameName));
}

void Reader::setCount(std::int64_t count)
{
    m_window.setCountText(std::to_string(count));
}

int Reader::typedInterval() const
{
    const auto speed = parseDecimal(m_window.speedText());
    // 3000.7 is a speed of 3000, not an interval of 3001.
    if (speed && std::floor(*speed) >= minimumSpeed && std::floor(*speed) <= maximumSpeed)
        return static_cast<int>(std::min<std::int64_t>(roundHalfEven(*speed), maximumSpeed));
    return m_window.sliderValue();
}

void Reader::startFrameTimer()
{
    m_window.startTimer();
    m_window.setTimerInterval(typedInterval());
}

void Reader::startUp()
{
    m_window.stopTimer();
    m_window.setTimerInterval(typedInterval());
    switchCommands({{Command::Start, false},
                    {Command::Next, false},
                    {Command::Again, false},
                    {Command::Test, true},
                    {Command::Shuffle, false},
                    {Command::Pause, false},
                    {Command::Load, true},
                    {Command::Reset, true}});
    m_frameIndex = 0;
    m_window.setSpeedText(std::to_string(m_window.sliderValue()));
    m_window.setTimerInterval(m_window.sliderValue());
    showFixedPicture(frame::title);
    m_window.setCountText("0");
}

void Reader::load()
{
    if (const auto file = m_window.askDeckFile())
        loadFile(*file);
}

void Reader::loadFile(const std::filesystem::path& file)
{
    // Read into a fresh list, so that a file that cannot be read loses nothing.
    TextList deck;
    std::int16_t cursor = 0;
    try {
        readDeckLines(file, deck, cursor);
    } catch (const DeckError& error) {
        showLoadFailure(utf8FromPath(file.filename()) + "\n" + error.what());
        return;
    } catch (const std::bad_alloc&) {
        showLoadFailure(utf8FromPath(file.filename()) + "\n" + std::string(outOfMemoryReason));
        return;
    }

    m_lstKrt = std::move(deck);
    m_lstCard.clear();
    m_lstShuffle.clear();
    m_txtCard.clear();
    m_lineCursor = cursor;
    setHistory({}, false);
    // The reading order went with the old deck: the new one needs a shuffle first.
    switchCommands({{Command::Shuffle, true}, {Command::Start, false}});
    setCount(m_lstKrt.size());
    m_cardCount = m_lstKrt.size();
}

void Reader::showLoadFailure(const std::string& detail)
{
    m_window.showMessage(std::string(loadFailedMessage) + "\n" + detail);
}

void Reader::shuffle()
{
    shuffleDeck(m_lstKrt, m_lstShuffle, m_shuffleOrder, m_cardCount);
    switchCommands({{Command::Start, true}, {Command::Test, false}});
}

void Reader::start()
{
    m_cardIndex = 0;
    setCount(m_lstKrt.size());
    if (!checkAndApplySpeed())
        return;
    auto card = buildCard();
    if (!card)
        return;
    playCard(std::move(*card), frame::start);
    m_window.setAvailable(Command::Load, false);
    setHistory({historyEntry(m_lstShuffle.at(m_cardIndex))}, true);
}

void Reader::next()
{
    const auto count = parseWholeNumber(m_window.countText());
    // An emptied or edited box, or a count at or below 0, ends the game.
    if (count && *count > 1) {
        setCount(*count - 1);
        if (m_cardIndex < TextList::maxSize)
            ++m_cardIndex;
        showChar();
        m_history.push_back(historyEntry(m_lstShuffle.at(m_cardIndex)));
        m_historyHasCurrent = true;
        m_window.historyChanged();
        return;
    }

    // The competitive reading ends with the last card's lower verse.
    if (competitive()) {
        const std::string& lastCard = m_lstShuffle.at(m_cardIndex);
        if (!splitVerses(lastCard).lower.empty()) {
            if (auto turn = buildTurn(Turn{lastCard, std::nullopt})) {
                m_window.setCountText("0");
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
    if (m_historyHasCurrent) {
        m_historyHasCurrent = false;
        m_window.historyChanged();
    }
    m_window.setCountText("0");
    m_cardIndex = 0;
    if (showEnd)
        showFixedPicture(frame::end);
    m_window.stopTimer();
    switchCommands({{Command::Next, false}, {Command::Start, false}});
    if (m_testRun) {
        m_testRun = false;
        switchCommands({{Command::Shuffle, false}, {Command::Reset, true}});
    } else {
        m_window.setAvailable(Command::Shuffle, true);
    }
    switchCommands({{Command::Test, true},
                    {Command::Again, false},
                    {Command::Load, true},
                    {Command::Pause, false}});
}

void Reader::again()
{
    showChar();
}

void Reader::test()
{
    if (!checkAndApplySpeed())
        return;

    // The test card goes into the reading order at the line cursor; read it
    // aside first so that a missing test deck changes nothing. The cursor
    // never points past the reading order, so a test after the largest deck
    // still has room.
    const std::filesystem::path testDeck =
        m_window.programFolder() / pathFromUtf8(pictureFolderName) / pathFromUtf8(testDeckName);
    std::int16_t cursor = std::min(m_lineCursor, m_lstShuffle.size());
    std::optional<TextList> order;
    std::optional<CardFrames> card;
    try {
        order = m_lstShuffle;
        readDeckLines(testDeck, *order, cursor);
        card = buildCard(order->at(m_cardIndex));
    } catch (const DeckError&) {
        m_window.showMessage(std::string(testDeckFailedMessage) + "\n" + utf8FromPath(testDeck));
        return;
    } catch (const std::bad_alloc&) {
        m_window.showMessage(std::string(testDeckFailedMessage) + "\n" +
                             std::string(outOfMemoryReason));
        return;
    }
    if (!card)
        return;

    m_window.setCountText("1");
    m_testRun = true;
    m_lstShuffle = std::move(*order);
    m_lineCursor = cursor;
    playCard(std::move(*card));
    startFrameTimer();
    switchCommands({{Command::Shuffle, false}, {Command::Reset, false}, {Command::Test, false}});
    // Load would empty the frame list under the running timer.
    m_window.setAvailable(Command::Load, false);
}

void Reader::reset()
{
    m_frameIndex = 0;
    m_lineCursor = 0;
    m_cardIndex = 0;
    m_lastTurn = false;
    m_holding = false;
    cancelCountdown();
    setHistory({}, false);
    showFixedPicture(frame::title);
    m_window.stopTimer();
    m_window.prepareFrame({});
    switchCommands({{Command::Next, false},
                    {Command::Start, false},
                    {Command::Again, false},
                    {Command::Shuffle, true},
                    {Command::Test, true},
                    {Command::Pause, false}});
    // Nothing plays after a reset, so another deck may be loaded.
    m_window.setAvailable(Command::Load, true);
    m_window.setCaption(Caption::PauseItem, std::string(pauseCaption));
    setCount(m_lstKrt.size());
    m_lstShuffle.clear();
    m_txtCard.clear();
    m_lstCard.clear();
}

void Reader::toggleAuto()
{
    const bool autoOn = !m_window.isChecked(CheckMark::Auto);
    m_window.setChecked(CheckMark::Auto, autoOn);
    m_window.setCaption(Caption::NextButton, std::string(autoOn ? autoNextCaption : nextCaption));
}

void Reader::close()
{
    m_window.endProgram();
}

std::optional<Reader::CardFrames> Reader::buildCard(const std::string& cardText)
{
    try {
        CardFrames card;
        buildFrames(cardText, m_window.programFolder(), card.frames, card.morae);
        return card;
    } catch (const std::bad_alloc&) {
        showLoadFailure(std::string(outOfMemoryReason));
        return std::nullopt;
    }
}

std::optional<Reader::CardFrames> Reader::buildTurn(const Turn& turn)
{
    try {
        CardFrames card;
        yomiban::buildTurn(turn, m_window.competitiveSettings(), m_window.programFolder(),
                           card.frames, card.morae);
        return card;
    } catch (const std::bad_alloc&) {
        showLoadFailure(std::string(outOfMemoryReason));
        return std::nullopt;
    }
}

std::optional<Reader::CardFrames> Reader::buildCard()
{
    if (!competitive())
        return buildCard(m_lstShuffle.at(m_cardIndex));
    Turn turn{std::nullopt, m_lstShuffle.at(m_cardIndex)};
    if (m_cardIndex > 0)
        turn.previous = m_lstShuffle.at(m_cardIndex - 1);
    return buildTurn(turn);
}

bool Reader::competitive() const
{
    return !m_testRun && m_window.isChecked(CheckMark::Competitive);
}

void Reader::playCard(CardFrames card, std::string_view firstPicture)
{
    // Every reading passes here, so the reading takes the picture box from the
    // countdown whichever command starts it.
    cancelCountdown();
    if (!firstPicture.empty())
        showFixedPicture(firstPicture);
    m_lstCard = std::move(card.frames);
    m_txtCard = std::move(card.morae);
    m_window.prepareFrame(m_lstCard.at(m_frameIndex));
    m_holding = false;
    startFrameTimer();
    switchCommands({{Command::Next, false},
                    {Command::Start, false},
                    {Command::Shuffle, false},
                    {Command::Again, false},
                    {Command::Pause, true}});
    m_window.setCaption(Caption::PauseItem, std::string(pauseCaption));
}

void Reader::showChar()
{
    if (auto card = buildCard())
        playCard(std::move(*card));
}

void Reader::memorise()
{
    const int seconds =
        std::clamp(m_window.competitiveSettings().memoriseSeconds, 1, Countdown::maxSeconds);
    m_countdown.start(m_window.monotonicMs(), std::int64_t{seconds} * 1000);
    showCountdown();
}

void Reader::countdownTick()
{
    if (m_countdown.running())
        showCountdown();
}

void Reader::showCountdown()
{
    const std::int64_t now = m_window.monotonicMs();
    if (const auto view = m_countdown.viewAt(now)) {
        m_window.showCountdown(*view);
        m_window.setCountdownTimer(m_countdown.nextChangeAfter(now));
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
    m_window.setCountdownTimer(std::nullopt);
    showFixedPicture(frame::title);
}

std::string Reader::historyEntry(std::string_view card)
{
    // A real card is a line of a few dozen characters; a huge one is listed by
    // its beginning rather than copied whole.
    constexpr std::size_t longest = 240;
    if (card.size() <= longest)
        return std::string(card);
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(card[end]) & 0xC0) == 0x80)
        --end;
    return std::string(card.substr(0, end)) + "…";
}

void Reader::setHistory(std::vector<std::string> history, bool hasCurrent)
{
    m_history = std::move(history);
    m_historyHasCurrent = hasCurrent;
    m_window.historyChanged();
}

void Reader::frameTick()
{
    if (m_frameIndex < m_lstCard.size()) {
        const Frame& frame = m_lstCard.at(m_frameIndex);
        m_window.showPicture(frame);
        ++m_frameIndex;
        // A held frame stays for its hold; the frame after it at the speed again.
        if (frame.hold > 0) {
            m_window.setTimerInterval(frame.hold);
            m_holding = true;
        } else if (m_holding) {
            m_window.setTimerInterval(typedInterval());
            m_holding = false;
        }
    }
    if (m_frameIndex >= m_lstCard.size())
        finishCard();
    else
        m_window.prepareFrame(m_lstCard.at(m_frameIndex));
}

void Reader::finishCard()
{
    m_frameIndex = 0;
    m_lineCursor = 0;
    m_window.stopTimer();
    m_window.prepareFrame({});
    m_lstCard.clear();
    m_txtCard.clear();
    m_holding = false;
    if (std::exchange(m_lastTurn, false)) {
        finishDeck(false);
        return;
    }
    m_window.setAvailable(Command::Next, true);
    switchCommands({{Command::Again, true}, {Command::Pause, false}});
    if (!m_window.isChecked(CheckMark::Auto))
        return;
    const bool turnGap = competitive();
    next();
    // The next turn's first frame comes after the turn gap, not one interval.
    if (turnGap && m_window.timerRunning()) {
        m_window.setTimerInterval(holdOf(m_window.competitiveSettings().turnGapMs));
        m_holding = true;
    }
}

void Reader::pause()
{
    if (m_window.timerRunning()) {
        m_window.stopTimer();
        m_window.setCaption(Caption::PauseItem, std::string(resumeCaption));
    } else {
        m_window.startTimer();
        m_window.setCaption(Caption::PauseItem, std::string(pauseCaption));
    }
}

void Reader::sliderChange()
{
    const int value = m_window.sliderValue();
    m_window.setSpeedText(std::to_string(value));
    // A hold keeps its length; the new speed applies from the frame after it.
    if (!m_holding)
        m_window.setTimerInterval(value);
}

bool Reader::checkAndApplySpeed()
{
    const auto speed = parseDecimal(m_window.speedText());
    const double whole = speed ? std::floor(*speed) : 0;
    if (!speed || whole < minimumSpeed || whole > maximumSpeed) {
        m_window.showMessage(std::string(speedMessage));
        m_window.setSliderValue(defaultSpeed);
        m_window.setSpeedText(std::to_string(defaultSpeed));
        return false;
    }
    m_window.setSliderValue(static_cast<int>(whole));
    return true;
}

} // namespace yomiban
