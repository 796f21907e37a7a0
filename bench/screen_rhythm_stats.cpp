// Turns what bench/screen_rhythm.sh collected into table rows: for every pass
// of the program under Xvfb, the colour changes a probe outside the program saw
// (.probe) and the window's own rhythm log (.log, YOMIBAN_RHYTHM_LOG).

#include "bench/bench_table.h"
#include "bench/solid_pictures.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr int framesPerCard = 105;
constexpr int speeds[] = {20, 100, 500};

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
};

// Onset errors of one card in milliseconds; drift is the last frame's
// lateness against the first over the card's 104 intervals.
Rhythm rhythmOf(const std::vector<double>& errors, double drift)
{
    return {percentile(errors, 0.5), percentile(errors, 0.99), percentile(errors, 1.0),
            std::abs(drift)};
}

QString nameOf(quint32 rgb)
{
    for (const SolidPicture& picture : solidPictures) {
        if (picture.rgb == rgb)
            return QString::fromUtf8(picture.name);
    }
    return {};
}

// The cards the probe saw: each from the blank before 壱 to 次, 105 onsets.
// The program's schedule is unknown outside it, so each frame is measured
// against the ideal one (a frame every interval) anchored at the median
// offset: a steady delay from tick to screen is no fault of the rhythm.
std::vector<Rhythm> probedCards(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::pair<double, QString>> changes;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            continue;
        const QString name = nameOf(fields[1].toUInt(nullptr, 16));
        if (!name.isEmpty())
            changes.emplace_back(fields[0].toDouble() / 1e6, name);
    }
    std::vector<Rhythm> cards;
    std::size_t card = 0;
    for (std::size_t i = 0; i + framesPerCard <= changes.size() && card < std::size(speeds); ++i) {
        if (changes[i].second != "、" || changes[i + 1].second != "壱")
            continue;
        const double interval = speeds[card++];
        if (changes[i + framesPerCard - 1].second != "次") {
            cards.push_back({-1, -1, -1, -1}); // frames were missed
            continue;
        }
        std::vector<double> offsets;
        for (std::size_t k = 0; k < framesPerCard; ++k)
            offsets.push_back(changes[i + k].first - changes[i].first -
                              static_cast<double>(k) * interval);
        const double anchor = percentile(offsets, 0.5);
        std::vector<double> errors;
        for (const double offset : offsets)
            errors.push_back(std::abs(offset - anchor));
        cards.push_back(rhythmOf(errors, offsets.back()));
        i += framesPerCard - 1;
    }
    return cards;
}

// The cards of the window's rhythm log, each frame against its due time.
std::vector<Rhythm> loggedCards(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    struct Frame
    {
        double due;
        double woke;
        double painted;
    };
    std::vector<Frame> frames;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3)
            frames.push_back({fields[0].toDouble() / 1e6, fields[1].toDouble() / 1e6,
                              fields[2].toDouble() / 1e6});
    }
    std::vector<Rhythm> cards;
    for (std::size_t card = 0; card < std::size(speeds); ++card) {
        const std::size_t first = card * framesPerCard;
        if (first + framesPerCard > frames.size())
            break;
        std::vector<double> errors;
        std::vector<double> wake;
        std::vector<double> paint;
        for (std::size_t k = first; k < first + framesPerCard; ++k) {
            errors.push_back(std::abs(frames[k].painted - frames[k].due));
            wake.push_back(frames[k].woke - frames[k].due);
            paint.push_back(frames[k].painted - frames[k].woke);
        }
        const double span = frames[first + framesPerCard - 1].painted - frames[first].painted;
        Rhythm rhythm = rhythmOf(errors, span - (framesPerCard - 1) * speeds[card]);
        rhythm.wake = percentile(wake, 0.99);
        rhythm.paint = percentile(paint, 0.99);
        cards.push_back(rhythm);
    }
    return cards;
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
    for (const Rhythm& run : runs)
        values.push_back(run.*field);
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {percentile(values, 0.5), *low, *high};
}

std::string withRange(const Spread& spread)
{
    return formatNumber(spread.median, 3) + " [" + formatNumber(spread.low, 3) + "–" +
           formatNumber(spread.high, 3) + "]";
}

} // namespace

int rhythmStats(const QString& folder)
{
    // (condition, preset, speed, timer, in-app) → one Rhythm per run.
    using Key = std::tuple<QString, QString, int, QString, bool>;
    std::map<Key, std::vector<Rhythm>> runs;
    const QStringList passes = QDir(folder).entryList({"*.log"}, QDir::Files, QDir::Name);
    for (const QString& pass : passes) {
        const QStringList parts = pass.chopped(4).split('-');
        if (parts.size() != 4)
            continue;
        const QString base = folder + "/" + pass.chopped(4);
        const auto add = [&](const std::vector<Rhythm>& cards, bool inApp) {
            for (std::size_t card = 0; card < cards.size(); ++card) {
                if (cards[card].p50 >= 0)
                    runs[{parts[0], parts[1], speeds[card], parts[2], inApp}].push_back(
                        cards[card]);
            }
        };
        add(loggedCards(base + ".log"), true);
        add(probedCards(base + ".probe"), false);
    }

    for (const QString& condition : {QStringLiteral("idle"), QStringLiteral("busy")}) {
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
                    } else if (!inApp) {
                        target = "p99 ≤ 2";
                        met = p99.median <= 2;
                    } else {
                        met = true;
                    }
                    printRow(
                        {std::string(inApp ? "1. in-app" : "1. X server") + ", " +
                             (preset == "800" ? "800×600" : "1024×768") + ", " +
                             std::to_string(speed) + " ms, " + condition.toStdString() + " (" +
                             std::to_string(precise.size()) + " runs): p50 / p99 / max, drift (ms)",
                         withRange(spreadOf(precise, &Rhythm::p50)) + " / " + withRange(p99) +
                             " / " + withRange(max) + ", drift " + withRange(drift) +
                             (inApp ? "; p99 of wake-up " +
                                          withRange(spreadOf(precise, &Rhythm::wake)) +
                                          ", of swap + paint " +
                                          withRange(spreadOf(precise, &Rhythm::paint))
                                    : std::string()),
                         withRange(spreadOf(coarse, &Rhythm::p50)) + " / " + withRange(coarseP99) +
                             " / " + withRange(spreadOf(coarse, &Rhythm::max)) + ", drift " +
                             withRange(spreadOf(coarse, &Rhythm::drift)) + " (coarse QTimer)",
                         formatNumber(coarseP99.median / std::max(p99.median, 0.001), 1) +
                             "× better (p99)",
                         target, met});
                }
            }
        }
    }
    return passes.isEmpty() ? 1 : 0;
}
