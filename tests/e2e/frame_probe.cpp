// Watches which frame the real program shows, from outside it, through the X
// server. The pictures it makes are solid colours, one per frame name, so the
// colour of one pixel of the picture box names the frame on screen.
//
//   frame_probe pictures FOLDER DECK...    solid pictures for every frame of the decks
//   frame_probe watch FOLDER SECONDS NAME SCREEN:X:Y...
//                                          prints (when it ends) each frame shown at each screen
//                                          pixel, one line each: the point's index, the frame, when
//                                          it was found, the gap since the look before and the time
//                                          in gaps of over 1 ms since the last change (ms), until
//                                          NAME appears after another frame at every point; exit 1
//                                          on timeout. FOLDER/colours.txt names the colours; lines
//                                          may be added for other colours.
//   frame_probe clipboard                  prints the text on the X clipboard (what a
//                                          program's copy put there)
//   frame_probe check-card DECK SIGHTINGS POINT INTERVAL_MS
//                                          checks that one point saw a card of DECK whole,
//                                          each frame for at least half the interval
//   frame_probe check-competitive DECK SIGHTINGS INTERVAL_MS
//                                          checks a competitive game's frames turn by turn
//   frame_probe check-selection DECK SIGHTINGS CHOSEN BLANKS INTERVAL_MS
//                                          checks a classic game read with Auto: the cards
//                                          CHOSEN ("3, 5-6") each once and BLANKS others, and
//                                          at point 1 (the bottom of the box) the 決まり字
//                                          mark "印" from each card's certain frame to its end

#include "core/card_selection.h"
#include "core/deck_file.h"
#include "core/frames.h"
#include "core/kimariji.h"
#include "core/turns.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

int fail(const std::string& message)
{
    std::cerr << "frame_probe: " << message << "\n";
    return 1;
}

Names deckCards(const std::string& deck)
{
    yomiban::TextList cards;
    std::int16_t cursor = 0;
    yomiban::readDeckLines(deck, cards, cursor);
    return cards.entries();
}

// A 24-bit bitmap of 8×8 pixels of one colour.
void writePicture(const std::string& file, unsigned colour)
{
    constexpr int side = 8;
    constexpr int rowBytes = side * 3; // already a multiple of 4
    constexpr int pixelBytes = rowBytes * side;
    std::string bytes = "BM";
    const auto put32 = [&bytes](unsigned value) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFFU);
    };
    const auto put16 = [&bytes](unsigned value) {
        bytes += static_cast<char>(value & 0xFFU);
        bytes += static_cast<char>((value >> 8) & 0xFFU);
    };
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(side);
    put32(side);
    put16(1);
    put16(24);
    put32(0);
    put32(pixelBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int i = 0; i < side * side; ++i) {
        bytes += static_cast<char>(colour & 0xFFU);
        bytes += static_cast<char>((colour >> 8) & 0xFFU);
        bytes += static_cast<char>((colour >> 16) & 0xFFU);
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int makePictures(const std::string& folder, const Names& decks)
{
    std::set<std::string> names{"題", "始", "終", "、", "壱", "弐", "次"};
    for (const std::string& mora : yomiban::cutMorae(yomiban::openingPoem))
        names.insert(mora);
    for (const std::string& deck : decks) {
        for (const std::string& card : deckCards(deck)) {
            for (const std::string& mora : yomiban::cutMorae(card))
                names.insert(mora);
        }
    }
    std::ofstream table(folder + "/colours.txt");
    unsigned index = 0;
    for (const std::string& name : names) {
        // 216 colours, each channel one of six levels: far apart, none a grey of the window.
        const unsigned colour = ((40 + (index % 6) * 40) << 16) |
                                ((40 + (index / 6 % 6) * 40) << 8) | (40 + index / 36 * 40);
        if (index++ >= 216)
            return fail("too many frame names");
        std::string file = folder;
        file.append("/").append(name).append(".bmp");
        writePicture(file, colour);
        table << colour << ' ' << name << '\n';
    }
    return 0;
}

// A pixel of one screen of the display, where a picture box shows its frames.
struct Point
{
    int screen = 0;
    int x = 0;
    int y = 0;
};

Point parsePoint(const std::string& text)
{
    Point point;
    char colon1 = 0;
    char colon2 = 0;
    std::istringstream in(text);
    if (!(in >> point.screen >> colon1 >> point.x >> colon2 >> point.y) || colon1 != ':' ||
        colon2 != ':')
        throw std::invalid_argument("a point is SCREEN:X:Y, not " + text);
    return point;
}

double millisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Looks at every point in turn, on one clock and one connection, so that the
// points are compared at the same moments and two watchers do not compete
// for the processor. For each point, a frame is known to have appeared between
// the look before the one that found it and that look: the gap between the
// two is printed with it, as the probe's own resolution there.
int watch(const std::string& folder, double seconds, const std::string& until,
          const std::vector<Point>& points)
{
    std::map<unsigned long, std::string> names;
    std::ifstream table(folder + "/colours.txt");
    unsigned long colour = 0;
    std::string name;
    while (table >> colour >> name)
        names[colour] = name;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");
    for (const Point& point : points) {
        if (point.screen < 0 || point.screen >= ScreenCount(display))
            return fail("the display has no screen " + std::to_string(point.screen));
    }
    struct Watched
    {
        std::string last;
        int changes = 0;
        bool done = false;
        std::chrono::steady_clock::time_point lastLook;
        // The time in gaps of over a millisecond since the last change: where
        // frames could have come and gone unseen.
        double stalled = 0;
    };
    const auto started = std::chrono::steady_clock::now();
    std::vector<Watched> watched(points.size(), Watched{{}, 0, false, started, 0});
    const auto deadline = started + std::chrono::duration<double>(seconds);
    double longestGap = 0;
    std::size_t done = 0;
    // Written when the watch ends, never while it looks: a write to a file can
    // wait 100 ms or more while a build beside it fills the disk's cache,
    // and every frame shown meanwhile would go unseen.
    std::string sightings;
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& point = points[i];
            Watched& seen = watched[i];
            XImage* image = XGetImage(display, RootWindow(display, point.screen), point.x, point.y,
                                      1, 1, AllPlanes, ZPixmap);
            if (image == nullptr)
                return fail("cannot read the screen");
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
            XDestroyImage(image);
            const auto now = std::chrono::steady_clock::now();
            const double gap = millisecondsBetween(seen.lastLook, now);
            seen.lastLook = now;
            // The first look is not a gap: it follows the start, not another look.
            if (seen.changes > 0 || !seen.last.empty()) {
                longestGap = std::max(longestGap, gap);
                if (gap > 1.0)
                    seen.stalled += gap;
            }
            const auto found = names.find(pixel);
            if (found == names.end() || found->second == seen.last)
                continue;
            seen.last = found->second;
            std::array<char, 160> line{};
            std::snprintf(line.data(), line.size(), "%zu\t%s\t%.3f\t%.3f\t%.3f\n", i,
                          seen.last.c_str(), millisecondsBetween(started, now), gap, seen.stalled);
            sightings += line.data();
            seen.stalled = 0;
            // A NAME on screen when the watch begins is not the one awaited.
            if (++seen.changes > 1 && seen.last == until && !seen.done) {
                seen.done = true;
                ++done;
            }
        }
        if (done == points.size()) {
            XCloseDisplay(display);
            std::fputs(sightings.c_str(), stdout);
            std::fprintf(stderr, "frame_probe: longest gap between looks at one point: %.3f ms\n",
                         longestGap);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    XCloseDisplay(display);
    std::fputs(sightings.c_str(), stdout);
    std::string lastFrames;
    for (const Watched& seen : watched)
        lastFrames += " " + seen.last;
    return fail("timed out before " + until + " (last frames:" + lastFrames +
                "; longest gap between looks " + std::to_string(longestGap) + " ms)");
}

// One line of a watch: which point, which frame, when it was found and the
// probe's resolution there.
struct Sighting
{
    std::size_t point = 0;
    std::string name;
    double at = 0;
    double gap = 0;
    // The time in the probe's gaps of over a millisecond since the last
    // change it saw.
    double stalled = 0;
};

std::vector<Sighting> readSightings(const std::string& file)
{
    std::vector<Sighting> sightings;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Sighting sighting;
        if (fields >> sighting.point >> sighting.name >> sighting.at >> sighting.gap) {
            if (!(fields >> sighting.stalled))
                sighting.stalled = sighting.gap;
            sightings.push_back(sighting);
        }
    }
    return sightings;
}

// ---- the competitive reading, stated as the players see it ----

const std::string blank = "、";

Names verseFrames(std::string_view verse)
{
    Names frames;
    for (const std::string& mora : yomiban::cutMorae(verse)) {
        if (mora != blank)
            frames.push_back(blank);
        frames.push_back(mora);
    }
    return frames;
}

std::string_view upperOf(std::string_view card)
{
    return card.substr(0, card.find(blank));
}

std::string_view lowerOf(std::string_view card)
{
    const auto at = card.find(blank);
    return at == std::string_view::npos ? std::string_view() : card.substr(at + blank.size());
}

// Two frames of the same picture in a row look like one on screen.
Names collapsed(const Names& frames)
{
    Names result;
    for (const std::string& frame : frames) {
        if (result.empty() || result.back() != frame)
            result.push_back(frame);
    }
    return result;
}

Names turnFrames(const std::string* previous, const std::string* next)
{
    Names frames;
    const auto add = [&frames](const Names& more) {
        frames.insert(frames.end(), more.begin(), more.end());
    };
    if (previous == nullptr) {
        add(verseFrames(upperOf(yomiban::openingPoem)));
        add(verseFrames(lowerOf(yomiban::openingPoem)));
        add(verseFrames(lowerOf(yomiban::openingPoem)));
        frames.push_back(blank);
    } else if (lowerOf(*previous).empty()) {
        add({blank, "壱", "弐"});
    } else {
        add(verseFrames(lowerOf(*previous)));
        if (next != nullptr)
            frames.push_back(blank);
    }
    if (next == nullptr) {
        frames.push_back("終");
    } else {
        add(verseFrames(upperOf(*next)));
        add({blank, "次"});
    }
    return frames;
}

// The missed frames in frames[from, to) that had to fit in the probe's gaps.
// A missed frame of the picture the probe last saw needs no gap: a look at it
// shows the same picture, so "、 ら 、" seen as "、" missed ら alone.
std::size_t unseenFrames(const Names& frames, std::size_t from, std::size_t to,
                         const std::string& onScreen)
{
    std::size_t unseen = 0;
    for (std::size_t k = from; k < to; ++k)
        unseen += frames[k] != onScreen ? 1 : 0;
    return unseen;
}

// How many frames of `expected` the seen frames skip, if they are the turn
// seen with some frames missed; nothing if they show anything else, or if a
// missed frame cannot be the probe's doing. Every frame stays on screen for at
// least half the interval, so frames missed before a sighting were each on
// screen within one of the probe's gaps since the sighting before it: those
// gaps must have room for half an interval each. A frame missed while the
// probe looked more often than that was not shown for its time.
std::optional<std::size_t> missedFrames(const std::vector<Sighting>& seenTurn,
                                        const Names& expected, double intervalMs)
{
    const Names turn = collapsed(expected);
    const std::size_t n = seenTurn.size();
    const std::size_t m = turn.size();
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // fewest[i][j]: the fewest frames missed when the first i sightings are the
    // first j frames, the i-th sighting being frame j.
    std::vector<std::vector<std::size_t>> fewest(n + 1, std::vector<std::size_t>(m + 1, none));
    fewest[0][0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (fewest[i][j] == none)
                continue;
            const std::string onScreen = i > 0 ? seenTurn[i - 1].name : std::string();
            for (std::size_t k = j; k < m; ++k) {
                const std::size_t skipped = k - j;
                if (static_cast<double>(unseenFrames(turn, j, k, onScreen)) * intervalMs / 2 >
                    seenTurn[i].stalled)
                    break;
                if (turn[k] == seenTurn[i].name)
                    fewest[i + 1][k + 1] = std::min(fewest[i + 1][k + 1], fewest[i][j] + skipped);
            }
        }
    }
    // The turn ends as it should: its last frame seen.
    if (fewest[n][m] == none)
        return std::nullopt;
    return fewest[n][m];
}

int checkCompetitive(const std::string& deck, const std::string& sequenceFile, double intervalMs)
{
    const Names cards = deckCards(deck);
    // The turns as seen after 始, each ending with 次, the last with 終.
    std::vector<std::vector<Sighting>> seenTurns;
    bool started = false;
    for (const Sighting& sighting : readSightings(sequenceFile)) {
        const std::string& name = sighting.name;
        if (!started) {
            started = name == "始";
            if (started)
                seenTurns.emplace_back();
            continue;
        }
        seenTurns.back().push_back(sighting);
        if (name == "次")
            seenTurns.emplace_back();
    }
    if (!started)
        return fail("始 never appeared");

    std::vector<bool> used(cards.size(), false);
    std::size_t usedCount = 0;
    const std::string* previous = nullptr;
    std::size_t missedInAll = 0;
    std::size_t merged = 0;
    bool ended = false;
    const auto use = [&](std::size_t c) {
        used[c] = true;
        ++usedCount;
        previous = &cards[c];
    };
    for (const std::vector<Sighting>& seenTurn : seenTurns) {
        if (ended)
            return fail("frames after the last turn");
        std::size_t bestMissed = 0;
        std::optional<std::size_t> missed;
        if (usedCount == cards.size()) {
            missed = missedFrames(seenTurn, turnFrames(previous, nullptr), intervalMs);
            ended = missed.has_value();
        }
        // The card that leaves the fewest frames missed: a long gap of the
        // probe's could let more than one card pass.
        std::optional<std::size_t> bestCard;
        for (std::size_t c = 0; c < cards.size() && !missed; ++c) {
            if (used[c])
                continue;
            const auto skipped =
                missedFrames(seenTurn, turnFrames(previous, &cards[c]), intervalMs);
            if (skipped && (!bestCard || *skipped < bestMissed)) {
                bestCard = c;
                bestMissed = *skipped;
            }
        }
        if (bestCard) {
            missed = bestMissed;
            use(*bestCard);
        }
        // A 次 shown while the probe looked away: two turns seen as one, the
        // 次 between them one more frame missed within its gaps.
        std::optional<std::pair<std::size_t, std::size_t>> bestPair;
        for (std::size_t first = 0; first < cards.size() && !missed; ++first) {
            if (used[first])
                continue;
            Names frames = turnFrames(previous, &cards[first]);
            const std::size_t firstFrames = frames.size();
            if (usedCount + 1 == cards.size()) {
                const Names rest = turnFrames(&cards[first], nullptr);
                frames.insert(frames.end(), rest.begin(), rest.end());
                missed = missedFrames(seenTurn, frames, intervalMs);
                if (missed) {
                    use(first);
                    ended = true;
                    ++merged;
                }
                continue;
            }
            for (std::size_t second = 0; second < cards.size(); ++second) {
                if (used[second] || second == first)
                    continue;
                frames.resize(firstFrames);
                const Names rest = turnFrames(&cards[first], &cards[second]);
                frames.insert(frames.end(), rest.begin(), rest.end());
                const auto skipped = missedFrames(seenTurn, frames, intervalMs);
                if (skipped && (!bestPair || *skipped < bestMissed)) {
                    bestPair = {first, second};
                    bestMissed = *skipped;
                }
            }
        }
        if (!missed && bestPair) {
            missed = bestMissed;
            use(bestPair->first);
            use(bestPair->second);
            ++merged;
        }
        if (!missed) {
            std::ostringstream shown;
            for (const Sighting& sighting : seenTurn)
                shown << sighting.name << '@' << sighting.at << "(stalled " << sighting.stalled
                      << ") ";
            return fail("turn " + std::to_string(usedCount + 1) + " (after " +
                        (previous ? *previous : std::string("始")) +
                        ") is not the next turn, or a frame of it was not on screen for half the "
                        "interval: " +
                        shown.str());
        }
        missedInAll += *missed;
    }
    if (!ended)
        return fail(std::to_string(usedCount) + " of " + std::to_string(cards.size()) +
                    " cards read, and no 終 after them");
    std::cout << "competitive game: " << cards.size() + 1
              << " turns read as they should be; the probe missed " << missedInAll
              << " short frames, each within a gap between its looks (" << merged
              << " of them a 次 between two turns)\n";
    return 0;
}

Names cardFrames(const std::string& card);
std::vector<std::size_t> alignment(const std::vector<Sighting>& seen, const Names& expected,
                                   std::size_t missable, double intervalMs);

// Checks one card read as the players see it at `point`: after the frame on
// screen when the watch began (and 始, when a game starts), exactly the card's
// frames up to 次, in order, none missed but within the probe's own gaps, and
// each on screen for at least half the interval. A frame's time on screen is
// known only within the probe's gaps: it fails only when even the longest
// time the looks allow is short.
int checkCard(const std::string& deck, const std::string& sightingsFile, std::size_t point,
              double interval)
{
    Names seen;
    std::vector<Sighting> at;
    for (const Sighting& sighting : readSightings(sightingsFile)) {
        if (sighting.point == point)
            at.push_back(sighting);
    }
    if (at.size() < 2)
        return fail("point " + std::to_string(point) + " saw no frame change");
    // The frame on screen when the watch began is not the card's.
    at.erase(at.begin());
    std::size_t first = 0;
    if (at[0].name == std::string(yomiban::frame::start))
        first = 1;
    std::size_t end = first;
    while (end < at.size() && at[end].name != std::string(yomiban::frame::next))
        ++end;
    if (end == at.size())
        return fail("point " + std::to_string(point) + " never reached 次");
    for (std::size_t i = first; i <= end; ++i)
        seen.push_back(at[i].name);
    const std::vector<Sighting> cardSightings(at.begin() + static_cast<std::ptrdiff_t>(first),
                                              at.begin() + static_cast<std::ptrdiff_t>(end) + 1);

    // The card's frames in order; one the probe missed counts only when its
    // own gaps left no half interval for it.
    bool matched = false;
    std::size_t missed = 0;
    for (const std::string& card : deckCards(deck)) {
        const Names expected = collapsed(cardFrames(card));
        if (!matched && !alignment(cardSightings, expected, 0, interval).empty()) {
            matched = true;
            missed = expected.size() - seen.size();
        }
    }
    if (!matched) {
        std::ostringstream shown;
        for (const Sighting& sighting : at)
            shown << sighting.name << '@' << sighting.at << "(gap " << sighting.gap << ") ";
        return fail("point " + std::to_string(point) +
                    " did not show a card of the deck whole: " + shown.str());
    }

    double shortest = 1e9;
    for (std::size_t i = 0; i < end; ++i) {
        const double longestPossible = at[i + 1].at - at[i].at + at[i].gap;
        shortest = std::min(shortest, longestPossible);
        if (longestPossible < interval / 2) {
            return fail("point " + std::to_string(point) + ": " + at[i].name + " at " +
                        std::to_string(at[i].at) + " ms was on screen at most " +
                        std::to_string(longestPossible) + " ms, less than half of " +
                        std::to_string(interval) + " ms");
        }
    }
    std::cout << "point " << point << ": " << seen.size() << " frames in order, the shortest "
              << shortest << " ms at most (interval " << interval << " ms)";
    if (missed > 0)
        std::cout << "; the probe missed " << missed
                  << " short frames, each within a gap between its looks";
    std::cout << '\n';
    return 0;
}

// ---- a classic game of a selection of cards, with its 空札 and the mark ----

const std::string markName = "印";

// The frames of a classic card, as buildFrames makes them.
Names cardFrames(const std::string& card)
{
    yomiban::FrameList frames;
    std::string morae;
    yomiban::buildFrames(card, "", frames, morae);
    Names names;
    for (const yomiban::Frame& frame : frames.entries())
        names.push_back(frame.name);
    return names;
}

// Where each sighting falls in `expected` (collapsed), matched in order; an
// empty result when they are not the card's frames with at most `missable` missed.
std::vector<std::size_t> alignment(const std::vector<Sighting>& seen, const Names& expected,
                                   std::size_t missable, double intervalMs)
{
    const Names frames = collapsed(expected);
    std::vector<std::size_t> at;
    std::size_t next = 0;
    // Frames missed where the probe looked away long enough for them (half an
    // interval each, within its gaps since the sighting before) are its
    // doing; at most `missable` others may be missed.
    std::size_t unexcused = 0;
    std::string onScreen;
    for (const Sighting& sighting : seen) {
        const std::size_t from = next;
        while (next < frames.size() && frames[next] != sighting.name)
            ++next;
        if (next == frames.size())
            return {};
        if (static_cast<double>(unseenFrames(frames, from, next, onScreen)) * intervalMs / 2 >
            sighting.stalled)
            unexcused += next - from;
        onScreen = sighting.name;
        at.push_back(next++);
    }
    if (at.empty() || at.back() + 1 != frames.size() || unexcused > missable)
        return {};
    return at;
}

int checkSelection(const std::string& deck, const std::string& sightingsFile,
                   const std::string& chosenText, int blanks, double intervalMs)
{
    const Names cards = deckCards(deck);
    const auto parsed =
        yomiban::parseCardNumbers(chosenText, static_cast<std::int32_t>(cards.size()));
    if (!parsed.error.empty())
        return fail(parsed.error);
    const std::vector<Sighting> all = readSightings(sightingsFile);

    // The cards as point 0 saw them: after 始, each up to its 次, then 終.
    std::vector<std::vector<Sighting>> seenCards;
    bool started = false;
    for (const Sighting& sighting : all) {
        if (sighting.point != 0)
            continue;
        if (!started) {
            started = sighting.name == "始";
            if (started)
                seenCards.emplace_back();
            continue;
        }
        if (sighting.name == "終")
            break;
        seenCards.back().push_back(sighting);
        if (sighting.name == "次")
            seenCards.emplace_back();
    }
    if (!started)
        return fail("始 never appeared");
    if (!seenCards.empty() && seenCards.back().empty())
        seenCards.pop_back();

    // Which card each was, and where in it point 0 saw each frame.
    constexpr std::size_t missedPerCard = 3;
    std::vector<std::size_t> read;
    std::vector<std::vector<std::size_t>> aligned;
    for (const auto& seen : seenCards) {
        std::optional<std::size_t> found;
        for (std::size_t c = 0; c < cards.size() && !found; ++c) {
            if (std::find(read.begin(), read.end(), c) != read.end())
                continue;
            auto at = alignment(seen, cardFrames(cards[c]), missedPerCard, intervalMs);
            if (!at.empty()) {
                found = c;
                aligned.push_back(std::move(at));
            }
        }
        if (!found) {
            std::ostringstream shown;
            for (const Sighting& sighting : seen)
                shown << sighting.name << ' ';
            return fail("card " + std::to_string(read.size() + 1) +
                        " is no card of the deck read whole, nor read twice: " + shown.str());
        }
        read.push_back(*found);
    }

    yomiban::CardNumbers chosenRead;
    yomiban::CardNumbers others;
    for (const std::size_t c : read) {
        const auto number = static_cast<std::int32_t>(c + 1);
        const bool chosen =
            std::binary_search(parsed.numbers.begin(), parsed.numbers.end(), number);
        (chosen ? chosenRead : others).push_back(number);
    }
    if (yomiban::normalised(chosenRead) != parsed.numbers ||
        chosenRead.size() != parsed.numbers.size())
        return fail("the chosen cards read were " +
                    yomiban::describeCardNumbers(yomiban::normalised(chosenRead)) + ", not " +
                    chosenText);
    if (others.size() != static_cast<std::size_t>(blanks))
        return fail(std::to_string(others.size()) + " cards besides the chosen ones, not " +
                    std::to_string(blanks) + " 空札");

    // The mark: at point 1 from the card's certain frame, the frame of the
    // last sound of its 決まり字 among the cards not yet read, to its end.
    std::vector<Sighting> bottom;
    for (const Sighting& sighting : all) {
        if (sighting.point == 1)
            bottom.push_back(sighting);
    }
    Names remaining;
    for (const std::size_t c : read)
        remaining.push_back(cards[c]);
    int judged = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::string& card = remaining[i];
        const auto length = yomiban::kimarijiLength(remaining, i, i);
        if (!length)
            return fail("card " + std::to_string(read[i] + 1) + " has no 決まり字 here");
        const std::string_view upper = std::string_view(card).substr(0, card.find(blank));
        const std::size_t certain =
            3 + 2 * (yomiban::countMorae(yomiban::firstCharacters(upper, *length)) - 1) + 1;
        const double start = seenCards[i].front().at;
        const double end = i + 1 < seenCards.size() ? seenCards[i + 1].front().at : 1e18;
        const auto mark = std::find_if(bottom.begin(), bottom.end(), [&](const Sighting& s) {
            return s.name == markName && s.at >= start && s.at < end;
        });
        const std::string which = "card " + std::to_string(read[i] + 1);
        if (mark == bottom.end())
            return fail(which + " never showed the mark");
        for (auto after = mark + 1; after != bottom.end() && after->at < end; ++after) {
            if (after->name != markName && after->name != blank && after->name != "終")
                return fail(which + ": the mark gave way to " + after->name +
                            " before the card's end");
        }
        // The frame that brought the mark: the one point 0 found in the same
        // round of looks (it looks just before point 1), else the next it found.
        const auto& seen = seenCards[i];
        std::optional<std::size_t> frame;
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (seen[k].at > mark->at - mark->gap && seen[k].at <= mark->at)
                frame = aligned[i][k];
            else if (seen[k].at > mark->at && !frame) {
                frame = aligned[i][k];
                break;
            }
        }
        const bool certainSeen =
            std::find(aligned[i].begin(), aligned[i].end(), certain) != aligned[i].end();
        if (frame && *frame == certain) {
            ++judged;
        } else if (certainSeen) {
            return fail(which + ": the mark came with frame " +
                        (frame ? std::to_string(*frame) : std::string("none")) + ", not with " +
                        std::to_string(certain) + " (" + collapsed(cardFrames(card))[certain] +
                        ")");
        }
        // Point 0 missed the certain frame itself: the probe cannot tell.
    }
    if (judged * 2 < static_cast<int>(read.size()))
        return fail("the probe saw too few certain frames to judge the mark: " +
                    std::to_string(judged) + " of " + std::to_string(read.size()));
    std::cout << "selection game: " << read.size() << " cards, " << parsed.numbers.size()
              << " chosen and " << blanks << " 空札, each read whole; the mark came with the "
              << "certain frame in " << judged << " of them\n";
    return 0;
}

// Asks the clipboard's owner for its text as UTF-8, as a paste would.
int printClipboard()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "FRAME_PROBE_PASTE", False);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (event.xselection.property == None)
            break;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 4096, True, AnyPropertyType, &type,
                           &format, &items, &left, &data);
        const std::string text =
            data ? std::string(reinterpret_cast<const char*>(data), items) : "";
        if (data)
            XFree(data);
        XCloseDisplay(display);
        std::cout << text << '\n';
        return 0;
    }
    XCloseDisplay(display);
    return fail("the clipboard holds no text");
}

} // namespace

int main(int argc, char* argv[])
{
    const Names args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "pictures")
            return makePictures(args[1], Names(args.begin() + 2, args.end()));
        if (args.size() >= 5 && args[0] == "watch") {
            std::vector<Point> points;
            for (auto point = args.begin() + 4; point != args.end(); ++point)
                points.push_back(parsePoint(*point));
            return watch(args[1], std::stod(args[2]), args[3], points);
        }
        if (args.size() == 1 && args[0] == "clipboard")
            return printClipboard();
        if (args.size() == 5 && args[0] == "check-card")
            return checkCard(args[1], args[2], std::stoul(args[3]), std::stod(args[4]));
        if (args.size() == 4 && args[0] == "check-competitive")
            return checkCompetitive(args[1], args[2], std::stod(args[3]));
        if (args.size() == 6 && args[0] == "check-selection")
            return checkSelection(args[1], args[2], args[3], std::stoi(args[4]),
                                  std::stod(args[5]));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return fail("usage: see the comment at the top of frame_probe.cpp");
}
