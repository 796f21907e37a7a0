#include "core/turns.h"

#include "core/frames.h"
#include "core/speed.h"

#include <algorithm>
#include <cmath>

namespace yomiban {

namespace {

constexpr std::string_view verseBreak = "、";

// Appends frames while keeping room for the frames that close the turn.
class TurnWriter
{
public:
    TurnWriter(const std::filesystem::path& programFolder, FrameList& lstCard, std::string& txtCard,
               int closingFrames)
        : m_programFolder(programFolder), m_lstCard(lstCard), m_txtCard(txtCard),
          m_room(std::max(0, TextList::maxSize - lstCard.size() - closingFrames))
    {
    }

    void add(std::string_view name, int hold = 0)
    {
        Frame frame = makeFrame(m_programFolder, name);
        frame.hold = hold;
        m_lstCard.append(std::move(frame));
    }

    // Blank and picture for each mora; the last picture held for `lastHold`.
    void addVerse(std::string_view verse, int lastHold = 0)
    {
        const auto room = static_cast<std::size_t>(std::max(0, m_room - m_used) / 2);
        const std::vector<std::string> morae = cutMorae(verse, room);
        for (std::size_t i = 0; i < morae.size(); ++i) {
            m_txtCard += morae[i];
            m_txtCard += "\r\n";
            if (morae[i] != frame::blank)
                addCounted(frame::blank);
            addCounted(morae[i], i + 1 == morae.size() ? lastHold : 0);
        }
    }

    // The count-in, or a held blank: frames that must fit like the verses.
    void addInside(std::string_view name, int hold = 0)
    {
        if (m_used < m_room)
            addCounted(name, hold);
    }

private:
    void addCounted(std::string_view name, int hold = 0)
    {
        add(name, hold);
        ++m_used;
    }

    const std::filesystem::path& m_programFolder;
    FrameList& m_lstCard;
    std::string& m_txtCard;
    int m_room = 0;
    int m_used = 0;
};

void addCountIn(TurnWriter& writer)
{
    writer.addInside(frame::blank);
    writer.addInside(frame::firstBeat);
    writer.addInside(frame::secondBeat);
}

// What announces the next upper verse: the previous lower verse with 余韻 and
// 間, or the count-in where there is no lower verse.
void addLeadIn(TurnWriter& writer, std::string_view previousLower,
               const CompetitiveSettings& settings)
{
    if (previousLower.empty()) {
        addCountIn(writer);
        return;
    }
    writer.addVerse(previousLower, holdOf(settings.lingerMs));
    writer.addInside(frame::blank, holdOf(settings.pauseMs));
}

} // namespace

int holdOf(int milliseconds)
{
    return std::clamp(milliseconds, 1, CompetitiveSettings::maxMilliseconds);
}

Verses splitVerses(std::string_view card)
{
    const std::size_t at = card.find(verseBreak);
    if (at == std::string_view::npos)
        return {card, {}};
    return {card.substr(0, at), card.substr(at + verseBreak.size())};
}

void buildTurn(const Turn& turn, const CompetitiveSettings& settings,
               const std::filesystem::path& programFolder, FrameList& lstCard, std::string& txtCard)
{
    if (!turn.next) {
        TurnWriter writer(programFolder, lstCard, txtCard, 1);
        if (turn.previous)
            writer.addVerse(splitVerses(*turn.previous).lower, holdOf(settings.lingerMs));
        writer.add(frame::end);
        return;
    }

    TurnWriter writer(programFolder, lstCard, txtCard, 2);
    if (turn.previous) {
        addLeadIn(writer, splitVerses(*turn.previous).lower, settings);
    } else if (settings.openingPoem) {
        const Verses poem = splitVerses(openingPoem);
        writer.addVerse(poem.upper);
        writer.addVerse(poem.lower);
        addLeadIn(writer, poem.lower, settings);
    } else {
        addCountIn(writer);
    }
    writer.addVerse(splitVerses(*turn.next).upper);
    writer.add(frame::blank);
    writer.add(frame::next);
}

VerseLengths averageVerseMorae(const TextList& deck)
{
    if (deck.empty())
        return {};
    double upper = 0;
    double lower = 0;
    for (const std::string& card : deck.entries()) {
        const Verses verses = splitVerses(card);
        upper += static_cast<double>(countMorae(verses.upper));
        lower += static_cast<double>(countMorae(verses.lower));
    }
    return {upper / deck.size(), lower / deck.size()};
}

std::optional<int> speedForUpperVerse(double upperMorae, int milliseconds)
{
    if (upperMorae <= 0)
        return std::nullopt;
    const double speed = std::round(milliseconds / (2 * upperMorae));
    return static_cast<int>(std::clamp<double>(speed, minimumSpeed, maximumSpeed));
}

} // namespace yomiban
