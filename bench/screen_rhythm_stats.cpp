// Turns what bench/screen_rhythm.sh collected into table rows: for every pass
// of the program under Xvfb, the colour changes a probe outside the program saw
// (.probe), the window's own rhythm log (.log, YOMIBAN_RHYTHM_LOG), the speeds
// of its cards (.speeds) and, when the program was stopped meanwhile, when each
// stop began and ended (.stalls).
//
// A frame shown so late that the schedule went on from it (marked R in the
// log), or held up by a stop, says nothing about the rhythm the program keeps:
// the onset figures leave such frames out, and say how many re-anchors there
// were and how short the shortest frame was on screen instead.

#include "bench/bench_table.h"
#include "bench/solid_pictures.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int framesPerCard = 105;
// The speeds of a pass that does not name them.
const std::vector<int> defaultSpeeds = {20, 100, 500};

struct Rhythm
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double drift = 0;
    // In the window's own log only: how late the tick woke, and how long the
    // swap and paint took (p99 of each).
    double wake = 0;
    double paint = 0;
    // Frames after which the schedule went on from a late frame (R in the log).
    double reanchors = 0;
    // Through the probe only: the shortest time a frame of the card (次 aside,
    // which stays until the next card) was on screen, and how many frames were
    // on screen for less than half their interval, as seen and for certain
    // (even at the far ends of the probe's looks); a frame the probe never saw
    // counts as 0 ms. The probe's resolution is its widest look at a change.
    double shortest = 0;
    int shortFrames = 0;
    int surelyShortFrames = 0;
    int unseen = 0;
    double resolution = 0;
};

struct LoggedFrame
{
    double due = 0;
    double woke = 0;
    double painted = 0;
    bool reanchored = false;
};

struct Stop
{
    double began = 0;
    double ended = 0;
};

// A colour change the probe saw, at `at`, having happened between `earliest`
// and `latest`.
struct Change
{
    double at = 0;
    QString name;
    double earliest = 0;
    double latest = 0;
};

// One card as the window logged it, with the frames left out of the onset
// figures.
struct Card
{
    int speed = 0;
    std::vector<LoggedFrame> frames;
    std::vector<bool> leftOut;
};

QList<QByteArray> linesOf(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll().split('\n');
}

double milliseconds(const QByteArray& nanoseconds)
{
    return nanoseconds.toDouble() / 1e6;
}

// "due woke painted", and "R" after them when the frame re-anchored the schedule.
std::vector<LoggedFrame> readLog(const QString& file)
{
    std::vector<LoggedFrame> frames;
    for (const QByteArray& line : linesOf(file)) {
        const QList<QByteArray> fields = line.split(' ');
        const bool reanchored = fields.size() == 4 && fields[3] == "R";
        if (fields.size() == 3 || reanchored)
            frames.push_back({milliseconds(fields[0]), milliseconds(fields[1]),
                              milliseconds(fields[2]), reanchored});
    }
    return frames;
}

std::vector<Stop> readStops(const QString& file)
{
    std::vector<Stop> stops;
    for (const QByteArray& line : linesOf(file)) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            stops.push_back({milliseconds(fields[0]), milliseconds(fields[1])});
    }
    return stops;
}

std::vector<int> readSpeeds(const QString& file)
{
    std::vector<int> speeds;
    for (const QByteArray& word : linesOf(file).value(0).simplified().split(' ')) {
        if (word.toInt() > 0)
            speeds.push_back(word.toInt());
    }
    return speeds.empty() ? defaultSpeeds : speeds;
}

QString nameOf(quint32 rgb)
{
    for (const SolidPicture& picture : solidPictures) {
        if (picture.rgb == rgb)
            return QString::fromUtf8(picture.name);
    }
    return {};
}

std::vector<Change> readProbe(const QString& file)
{
    std::vector<Change> changes;
    for (const QByteArray& line : linesOf(file)) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2 && fields.size() != 4)
            continue;
        const QString name = nameOf(fields[1].toUInt(nullptr, 16));
        const double at = milliseconds(fields[0]);
        if (!name.isEmpty())
            changes.push_back({at, name, fields.size() == 4 ? milliseconds(fields[2]) : at,
                               fields.size() == 4 ? milliseconds(fields[3]) : at});
    }
    return changes;
}

// The frames of the benchmark's card: the count-in, each mora after a blank,
// then a blank and 次.
const std::vector<QString>& cardFrames()
{
    static const std::vector<QString> frames = [] {
        std::vector<QString> names = {"、", "壱", "弐"};
        for (const QChar mora : benchmarkCard())
            names.insert(names.end(), {"、", QString(mora)});
        names.insert(names.end(), {"、", "次"});
        return names;
    }();
    return frames;
}

// The log's cards, one after another, each with the frames that re-anchored the
// schedule or that a stop held up (due before the program went on, painted
// after it was stopped).
std::vector<Card> loggedCards(const std::vector<LoggedFrame>& frames,
                              const std::vector<int>& speeds, const std::vector<Stop>& stops)
{
    std::vector<Card> cards;
    for (std::size_t card = 0; card < speeds.size(); ++card) {
        const std::size_t first = card * framesPerCard;
        if (first + framesPerCard > frames.size())
            break;
        Card c{speeds[card],
               {frames.begin() + static_cast<std::ptrdiff_t>(first),
                frames.begin() + static_cast<std::ptrdiff_t>(first + framesPerCard)},
               {}};
        for (const LoggedFrame& frame : c.frames) {
            bool heldUp = false;
            for (const Stop& stop : stops)
                heldUp = heldUp || (frame.due < stop.ended && frame.painted > stop.began);
            c.leftOut.push_back(frame.reanchored || heldUp);
        }
        cards.push_back(std::move(c));
    }
    return cards;
}

int reanchorsOf(const Card& card)
{
    int count = 0;
    for (const LoggedFrame& frame : card.frames)
        count += frame.reanchored ? 1 : 0;
    return count;
}

// A card of the log, each frame against its due time. Drift is how much later
// the last frame was painted against its due time than the first.
std::optional<Rhythm> loggedRhythm(const Card& card)
{
    std::vector<double> errors;
    std::vector<double> wake;
    std::vector<double> paint;
    for (std::size_t k = 0; k < card.frames.size(); ++k) {
        if (card.leftOut[k])
            continue;
        const LoggedFrame& frame = card.frames[k];
        errors.push_back(std::abs(frame.painted - frame.due));
        wake.push_back(frame.woke - frame.due);
        paint.push_back(frame.painted - frame.woke);
    }
    if (errors.empty())
        return std::nullopt;
    const LoggedFrame& first = card.frames.front();
    const LoggedFrame& last = card.frames.back();
    Rhythm rhythm{percentile(errors, 0.5), percentile(errors, 0.99), percentile(errors, 1.0),
                  std::abs((last.painted - last.due) - (first.painted - first.due))};
    rhythm.wake = percentile(wake, 0.99);
    rhythm.paint = percentile(paint, 0.99);
    rhythm.reanchors = reanchorsOf(card);
    return rhythm;
}

// The same card as the probe saw it. Its frames are the colour changes from
// shortly before the first frame was painted to shortly after the last, matched
// in order against the card's frames; a frame whose colour never showed was
// not seen. The program's schedule is unknown outside it, so each frame is
// measured against the ideal one (a frame every interval) anchored at the
// median offset: a steady delay from tick to screen is no fault of the rhythm.
// A re-anchored frame starts a new stretch with an anchor of its own.
std::optional<Rhythm> probedRhythm(const Card& card, const std::vector<Change>& changes)
{
    const double interval = card.speed;
    const double from = card.frames.front().painted - std::max(interval / 2, 50.0);
    const double to = card.frames.back().painted + 250;
    const std::vector<QString>& expected = cardFrames();
    std::vector<std::optional<Change>> onsets(framesPerCard);
    std::size_t seen = 0;
    while (seen < changes.size() &&
           (changes[seen].at < from || changes[seen].name != expected.front()))
        ++seen;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (seen < changes.size() && changes[seen].at <= to && changes[seen].name == expected[k])
            onsets[k] = changes[seen++];
    }
    if (!onsets.front())
        return std::nullopt; // the card never reached the screen

    Rhythm rhythm;
    rhythm.reanchors = reanchorsOf(card);
    rhythm.shortest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        if (!onsets[k]) {
            ++rhythm.unseen;
        } else {
            rhythm.resolution =
                std::max(rhythm.resolution, onsets[k]->latest - onsets[k]->earliest);
        }
        if (k + 1 == onsets.size())
            break; // 次 stays until the next card
        if (!onsets[k]) {
            ++rhythm.shortFrames;
            ++rhythm.surelyShortFrames;
            rhythm.shortest = 0;
        } else if (onsets[k + 1]) {
            const double onScreen = onsets[k + 1]->at - onsets[k]->at;
            const double atMost = onsets[k + 1]->latest - onsets[k]->earliest;
            rhythm.shortest = std::min(rhythm.shortest, onScreen);
            rhythm.shortFrames += onScreen < interval / 2 ? 1 : 0;
            rhythm.surelyShortFrames += atMost < interval / 2 ? 1 : 0;
        }
    }

    // Stretches of the schedule, each begun by a re-anchored frame.
    std::vector<std::vector<std::pair<std::size_t, double>>> stretches(1);
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        if (card.frames[k].reanchored && !stretches.back().empty())
            stretches.emplace_back();
        if (onsets[k])
            stretches.back().emplace_back(k, onsets[k]->at - onsets.front()->at -
                                                 static_cast<double>(k) * interval);
    }
    std::vector<double> errors;
    for (const auto& stretch : stretches) {
        if (stretch.empty())
            continue;
        rhythm.drift += stretch.back().second - stretch.front().second;
        std::vector<double> offsets;
        for (const auto& [k, offset] : stretch) {
            if (!card.leftOut[k])
                offsets.push_back(offset);
        }
        const double anchor = percentile(offsets, 0.5);
        for (const double offset : offsets)
            errors.push_back(std::abs(offset - anchor));
    }
    if (errors.empty())
        return std::nullopt;
    rhythm.p50 = percentile(errors, 0.5);
    rhythm.p99 = percentile(errors, 0.99);
    rhythm.max = percentile(errors, 1.0);
    rhythm.drift = std::abs(rhythm.drift);
    return rhythm;
}

struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(const std::vector<Rhythm>& runs, double Rhythm::*field)
{
    std::vector<double> values;
    values.reserve(runs.size());
    for (const Rhythm& run : runs)
        values.push_back(run.*field);
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {percentile(values, 0.5), *low, *high};
}

std::string withRange(const Spread& spread, int decimals = 3)
{
    return formatNumber(spread.median, decimals) + " [" + formatNumber(spread.low, decimals) + "–" +
           formatNumber(spread.high, decimals) + "]";
}

// What each condition of bench/screen_rhythm.sh did to the program.
std::string describe(const QString& condition)
{
    if (condition == "stall")
        return "stopped for 150, 450 and 700 ms";
    if (condition == "busyhost")
        return "beside two busy processes";
    return condition.toStdString();
}

// The frames the onset figures leave out, in the figure's words.
std::string leftOutFrames(const QString& condition)
{
    if (condition == "stall")
        return " of the frames neither re-anchored nor held up by a stop";
    if (condition == "busyhost")
        return " of the frames not re-anchored";
    return {};
}

int total(const std::vector<Rhythm>& runs, int Rhythm::*field)
{
    int sum = 0;
    for (const Rhythm& run : runs)
        sum += run.*field;
    return sum;
}

// Re-anchors, the shortest time on screen and the frames shorter than half
// their interval, over the runs.
std::string onScreen(const std::vector<Rhythm>& runs)
{
    const int shortFrames = total(runs, &Rhythm::shortFrames);
    const int surelyShort = total(runs, &Rhythm::surelyShortFrames);
    const int unseen = total(runs, &Rhythm::unseen);
    std::string detail;
    if (shortFrames > 0)
        detail = " (" + std::to_string(surelyShort) + " for certain" +
                 (unseen > 0 ? ", " + std::to_string(unseen) + " never seen" : std::string()) + ")";
    return "; re-anchors " + withRange(spreadOf(runs, &Rhythm::reanchors), 0) +
           ", shortest on screen " + withRange(spreadOf(runs, &Rhythm::shortest), 1) + ", " +
           std::to_string(shortFrames) + " frames < ½ interval" + detail +
           " in all runs; probe resolution " + withRange(spreadOf(runs, &Rhythm::resolution), 1);
}

// (condition, preset, speed, timer, in-app) → one Rhythm per run.
using RunKey = std::tuple<QString, QString, int, QString, bool>;

// Every pass in `folder` ("condition-preset-timer-run.log" and the files
// beside it), card by card; adds the conditions and speeds it finds.
std::map<RunKey, std::vector<Rhythm>> collectRuns(const QString& folder, QStringList& conditions,
                                                  std::set<int>& speeds, int& passCount)
{
    std::map<RunKey, std::vector<Rhythm>> runs;
    const QStringList passes = QDir(folder).entryList({"*.log"}, QDir::Files, QDir::Name);
    passCount = static_cast<int>(passes.size());
    for (const QString& pass : passes) {
        const QStringList parts = pass.chopped(4).split('-');
        if (parts.size() != 4)
            continue;
        if (!conditions.contains(parts[0]))
            conditions.append(parts[0]);
        const QString base = folder + "/" + pass.chopped(4);
        const std::vector<Change> changes = readProbe(base + ".probe");
        for (const Card& card : loggedCards(readLog(base + ".log"), readSpeeds(base + ".speeds"),
                                            readStops(base + ".stalls"))) {
            speeds.insert(card.speed);
            if (const auto rhythm = loggedRhythm(card))
                runs[{parts[0], parts[1], card.speed, parts[2], true}].push_back(*rhythm);
            if (const auto rhythm = probedRhythm(card, changes))
                runs[{parts[0], parts[1], card.speed, parts[2], false}].push_back(*rhythm);
        }
    }
    return runs;
}

} // namespace

int rhythmStats(const QString& folder)
{
    QStringList conditions = {"idle", "busy", "stall", "busyhost"};
    std::set<int> speeds;
    int passCount = 0;
    auto runs = collectRuns(folder, conditions, speeds, passCount);

    for (const QString& condition : conditions) {
        const bool stalled = condition == "stall" || condition == "busyhost";
        for (const bool inApp : {true, false}) {
            for (const QString& preset : {QStringLiteral("800"), QStringLiteral("1024")}) {
                for (const int speed : speeds) {
                    const auto& precise = runs[{condition, preset, speed, "precise", inApp}];
                    const auto& coarse = runs[{condition, preset, speed, "coarse", inApp}];
                    if (precise.empty())
                        continue;
                    const Spread p99 = spreadOf(precise, &Rhythm::p99);
                    const Spread max = spreadOf(precise, &Rhythm::max);
                    const Spread drift = spreadOf(precise, &Rhythm::drift);
                    const Spread coarseP99 = spreadOf(coarse, &Rhythm::p99);
                    bool met = false;
                    std::string target = "–";
                    if (condition == "idle" && inApp) {
                        target = "p99 ≤ 0.5, max ≤ 1, drift ≤ 0.5";
                        met = p99.median <= 0.5 && max.median <= 1 && drift.median <= 0.5;
                    } else if (condition == "idle") {
                        target = "p99 ≤ 1.5, drift ≤ 0.5";
                        met = p99.median <= 1.5 && drift.median <= 0.5;
                    } else if (stalled && !inApp) {
                        // A frame counts against it when it was shorter even
                        // allowing the probe's resolution (shown beside it).
                        target = "0 frames < ½ interval";
                        met = total(precise, &Rhythm::surelyShortFrames) == 0;
                    } else if (!inApp) {
                        target = "p99 ≤ 2";
                        met = p99.median <= 2;
                    } else {
                        met = true;
                    }
                    printRow(
                        {std::string(inApp ? "1. in-app" : "1. X server") + ", " +
                             (preset == "800" ? "800×600" : "1024×768") + ", " +
                             std::to_string(speed) + " ms, " + describe(condition) + " (" +
                             std::to_string(precise.size()) +
                             " runs): p50 / p99 / max, drift (ms)" + leftOutFrames(condition),
                         withRange(spreadOf(precise, &Rhythm::p50)) + " / " + withRange(p99) +
                             " / " + withRange(max) + ", drift " + withRange(drift) +
                             (inApp ? "; p99 of wake-up " +
                                          withRange(spreadOf(precise, &Rhythm::wake)) +
                                          ", of swap + paint " +
                                          withRange(spreadOf(precise, &Rhythm::paint)) +
                                          "; re-anchors " +
                                          withRange(spreadOf(precise, &Rhythm::reanchors), 0)
                                    : onScreen(precise)),
                         coarse.empty()
                             ? "–"
                             : withRange(spreadOf(coarse, &Rhythm::p50)) + " / " +
                                   withRange(coarseP99) + " / " +
                                   withRange(spreadOf(coarse, &Rhythm::max)) + ", drift " +
                                   withRange(spreadOf(coarse, &Rhythm::drift)) + " (coarse QTimer)",
                         coarse.empty()
                             ? "–"
                             : formatNumber(coarseP99.median / std::max(p99.median, 0.001), 1) +
                                   "× better (p99)",
                         target, met});
                }
            }
        }
    }
    return passCount == 0 ? 1 : 0;
}

namespace {

// "key value..." lines of a pass's .usage or .viewers file.
std::map<QByteArray, QList<QByteArray>> keyValues(const QString& file)
{
    std::map<QByteArray, QList<QByteArray>> values;
    for (const QByteArray& line : linesOf(file)) {
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            values[fields.takeFirst()] = fields;
    }
    return values;
}

QByteArray word(const std::map<QByteArray, QList<QByteArray>>& values, const char* key,
                int index = 0)
{
    const auto found = values.find(key);
    return found == values.end() ? QByteArray() : found->second.value(index);
}

double number(const std::map<QByteArray, QList<QByteArray>>& values, const char* key, int index = 0)
{
    const QByteArray text = word(values, key, index);
    return text.isEmpty() ? std::nan("") : text.toDouble();
}

Spread spreadOfValues(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {percentile(values, 0.5), *low, *high};
}

} // namespace

// The rows of bench/hall_load.sh: the main window's rhythm, the program's
// memory and CPU with `viewerCount` viewers ("with") against none ("without"),
// and whether every viewer was told every frame.
int hallLoadStats(const QString& folder, int viewerCount, int viewersNice)
{
    QStringList conditions;
    std::set<int> speeds;
    int passCount = 0;
    auto runs = collectRuns(folder, conditions, speeds, passCount);
    const std::string viewers = std::to_string(viewerCount) + " viewers";
    const std::string niceness = " (viewers at nice " + std::to_string(viewersNice) + ")";

    for (const int speed : speeds) {
        const auto& with = runs[{"with", "800", speed, "precise", false}];
        const auto& without = runs[{"without", "800", speed, "precise", false}];
        const auto& withApp = runs[{"with", "800", speed, "precise", true}];
        const auto& withoutApp = runs[{"without", "800", speed, "precise", true}];
        if (with.empty() || without.empty())
            continue;
        const Spread p99 = spreadOf(with, &Rhythm::p99);
        const Spread reference = spreadOf(without, &Rhythm::p99);
        const double added = p99.median - reference.median;
        printRow(
            {"6. hall, " + viewers + " on loopback: main window through the X server, 800×600, " +
                 std::to_string(speed) + " ms (" + std::to_string(with.size()) + " runs): p99 (ms)",
             withRange(p99) + "; drift " + withRange(spreadOf(with, &Rhythm::drift)) +
                 "; in-app p99 " + withRange(spreadOf(withApp, &Rhythm::p99)),
             withRange(reference) + " without viewers (server on); drift " +
                 withRange(spreadOf(without, &Rhythm::drift)) + "; in-app p99 " +
                 withRange(spreadOf(withoutApp, &Rhythm::p99)),
             (added >= 0 ? "+" : "") + formatNumber(added, 3) + " ms", "≤ +0.5 ms", added <= 0.5});
    }

    // Memory, CPU and delivery, pass by pass.
    std::vector<double> connectedPerViewer;
    std::vector<double> afterCardsPerViewer;
    std::vector<double> rssWithout;
    std::vector<double> growthWithout;
    std::vector<double> cpuWith;
    std::vector<double> cpuWithout;
    std::vector<double> cpuViewers;
    std::vector<double> guiWith;
    std::vector<double> guiWithout;
    int passesWith = 0;
    int delivered = 0;
    double fewestFrames = std::numeric_limits<double>::infinity();
    double mostFrames = 0;
    double framesShown = 0;
    std::string faults;
    const QStringList usages = QDir(folder).entryList({"*.usage"}, QDir::Files, QDir::Name);
    for (const QString& usageFile : usages) {
        const QString base = folder + "/" + usageFile.chopped(6);
        const bool withViewers = usageFile.startsWith("with-");
        const auto usage = keyValues(base + ".usage");
        const double before = number(usage, "rss_before");
        const double connected = number(usage, "rss_connected");
        const double after = number(usage, "rss_after");
        const double frames = number(usage, "frames");
        const double cpuPerFrame = number(usage, "cpu_ns") / frames / 1000; // µs
        const double guiPerFrame = number(usage, "gui_cpu_ns") / frames / 1000;
        if (!withViewers) {
            rssWithout.push_back(after);
            growthWithout.push_back(after - before);
            cpuWithout.push_back(cpuPerFrame);
            guiWithout.push_back(guiPerFrame);
            continue;
        }
        ++passesWith;
        connectedPerViewer.push_back((connected - before) / viewerCount);
        afterCardsPerViewer.push_back((after - before) / viewerCount);
        cpuWith.push_back(cpuPerFrame);
        guiWith.push_back(guiPerFrame);
        cpuViewers.push_back(number(usage, "viewers_cpu_ns") / frames / 1000);
        const auto told = keyValues(base + ".viewers");
        const double fewest = number(told, "frames", 0);
        fewestFrames = std::min(fewestFrames, fewest);
        mostFrames = std::max(mostFrames, number(told, "frames", 1));
        framesShown = std::max(framesShown, frames);
        const bool all = number(told, "connected") == viewerCount && number(told, "dropped") == 0 &&
                         word(told, "same") == "yes" && fewest >= frames;
        delivered += all ? 1 : 0;
        if (!all) {
            faults += " " + usageFile.chopped(6).toStdString() + ": connected " +
                      formatNumber(number(told, "connected"), 0) + ", dropped " +
                      formatNumber(number(told, "dropped"), 0) + ", same " +
                      word(told, "same").toStdString() + ", frames " + formatNumber(fewest, 0) +
                      " of " + formatNumber(frames, 0) + ";";
        }
    }
    if (passesWith == 0)
        return 1;
    printRow({"6. hall, " + viewers + ": every viewer told every frame (" +
                  std::to_string(passesWith) + " runs)",
              std::to_string(delivered) + " of " + std::to_string(passesWith) +
                  " runs; frames announced to each viewer " + formatNumber(fewestFrames, 0) + "–" +
                  formatNumber(mostFrames, 0) + faults,
              formatNumber(framesShown, 0) + " frames shown by the window", "–",
              "every viewer, every frame", delivered == passesWith});
    const Spread connected = spreadOfValues(connectedPerViewer);
    printRow({"6. hall, memory per viewer: VmRSS connected − before, ÷ " +
                  std::to_string(viewerCount) + " (KiB)",
              withRange(connected, 1) + "; after the cards " +
                  withRange(spreadOfValues(afterCardsPerViewer), 1),
              "program without viewers " + withRange(spreadOfValues(rssWithout), 0) +
                  " KiB after the cards (grew " + withRange(spreadOfValues(growthWithout), 0) +
                  " KiB over them)",
              "–", "stated", true});
    const Spread cpu = spreadOfValues(cpuWith);
    const Spread cpuReference = spreadOfValues(cpuWithout);
    printRow({"6. hall, CPU at the tick: the program's CPU time over the cards ÷ frames (µs)",
              withRange(cpu, 0) + " with " + viewers + ", of which the GUI thread " +
                  withRange(spreadOfValues(guiWith), 0) + "; the viewers' own " +
                  withRange(spreadOfValues(cpuViewers), 0) + " on the same cores" + niceness,
              withRange(cpuReference, 0) + " without viewers, of which the GUI thread " +
                  withRange(spreadOfValues(guiWithout), 0),
              formatNumber((cpu.median - cpuReference.median) / viewerCount, 2) +
                  " µs per viewer and frame",
              "stated", true});
    return 0;
}
