// Watches which frame the real program shows, from outside it, through the X
// server. The pictures it makes are solid colours, one per frame name, so the
// colour of one pixel of the picture box names the frame on screen.
//
//   frame_probe pictures FOLDER DECK...    solid pictures for every frame of the decks
//   frame_probe watch FOLDER X Y SECONDS NAME
//                                          prints each frame shown at screen pixel (X, Y),
//                                          and when it appeared (ms), until NAME appears
//                                          after another frame;
//                                          exit 1 on timeout. FOLDER/colours.txt names the
//                                          colours; lines may be added for other colours.
//   frame_probe check-competitive DECK SEQUENCE
//                                          checks a competitive game's frames turn by turn

#include "core/deck_file.h"
#include "core/frames.h"
#include "core/turns.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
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

int watch(const std::string& folder, int x, int y, double seconds, const std::string& until)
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
    const Window root = DefaultRootWindow(display);
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration<double>(seconds);
    std::string last;
    int changes = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return fail("cannot read the screen");
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
        XDestroyImage(image);
        const auto found = names.find(pixel);
        if (found != names.end() && found->second != last) {
            last = found->second;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            std::cout << last << '\t' << elapsed.count() << std::endl;
            // A NAME on screen when the watch begins is not the one awaited.
            if (++changes > 1 && last == until) {
                XCloseDisplay(display);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    XCloseDisplay(display);
    return fail("timed out before " + until + " (last frame: " + last + ")");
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

// How many frames of `expected` the seen frames skip, if they are the turn
// seen with some frames missed; nothing if they show anything else.
std::optional<std::size_t> missedFrames(const Names& seenTurn, const Names& expected)
{
    const Names turn = collapsed(expected);
    std::size_t next = 0;
    for (const std::string& frame : seenTurn) {
        while (next < turn.size() && turn[next] != frame)
            ++next;
        if (next == turn.size())
            return std::nullopt;
        ++next;
    }
    if (next != turn.size())
        return std::nullopt; // the turn did not end as it should
    return turn.size() - seenTurn.size();
}

int checkCompetitive(const std::string& deck, const std::string& sequenceFile)
{
    const Names cards = deckCards(deck);
    // The turns as seen after 始, each ending with 次, the last with 終.
    std::vector<Names> seenTurns;
    bool started = false;
    std::ifstream sequence(sequenceFile);
    for (std::string line; std::getline(sequence, line);) {
        const std::string name = line.substr(0, line.find('\t'));
        if (!started) {
            started = name == "始";
            if (started)
                seenTurns.emplace_back();
            continue;
        }
        seenTurns.back().push_back(name);
        if (name == "次")
            seenTurns.emplace_back();
    }
    if (!started)
        return fail("始 never appeared");
    if (seenTurns.size() != cards.size() + 1)
        return fail(std::to_string(seenTurns.size()) + " turns for " +
                    std::to_string(cards.size()) + " cards");

    // A frame shown for a fraction of a millisecond, when the machine is busy,
    // can fall between two looks at the screen; a few such per turn are the
    // probe's, not the program's.
    constexpr std::size_t missedPerTurn = 3;
    std::vector<bool> used(cards.size(), false);
    const std::string* previous = nullptr;
    std::size_t missedInAll = 0;
    for (std::size_t turn = 0; turn <= cards.size(); ++turn) {
        const Names& seenTurn = seenTurns[turn];
        std::optional<std::size_t> missed;
        if (turn == cards.size()) {
            missed = missedFrames(seenTurn, turnFrames(previous, nullptr));
        } else {
            for (std::size_t c = 0; c < cards.size() && !missed; ++c) {
                if (used[c])
                    continue;
                missed = missedFrames(seenTurn, turnFrames(previous, &cards[c]));
                if (missed && *missed <= missedPerTurn) {
                    used[c] = true;
                    previous = &cards[c];
                } else {
                    missed.reset();
                }
            }
        }
        if (!missed || *missed > missedPerTurn) {
            std::ostringstream shown;
            for (const std::string& frame : seenTurn)
                shown << frame << ' ';
            return fail("turn " + std::to_string(turn + 1) +
                        " is not the next turn: " + shown.str());
        }
        missedInAll += *missed;
    }
    std::cout << "competitive game: " << cards.size() + 1
              << " turns read as they should be; the probe missed " << missedInAll
              << " short frames\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const Names args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "pictures")
            return makePictures(args[1], Names(args.begin() + 2, args.end()));
        if (args.size() == 6 && args[0] == "watch")
            return watch(args[1], std::stoi(args[2]), std::stoi(args[3]), std::stod(args[4]),
                         args[5]);
        if (args.size() == 3 && args[0] == "check-competitive")
            return checkCompetitive(args[1], args[2]);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return fail("usage: see the comment at the top of frame_probe.cpp");
}
