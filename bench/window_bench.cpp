// Rhythm and cost per frame of the real main window under Qt's offscreen
// platform, and the start-up probe that bench/run starts as a child process.

#include "bench/bench_table.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <filesystem>

using namespace yomiban;

namespace {

const QString programDir = QString::fromUtf8(YOMIBAN_PROGRAM_DIR);

// The main window, noting the moment each picture has been painted.
class RecordingWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void showPicture(const Frame& frame) override
    {
        if (recording)
            entered.push_back(monotonicNanoseconds());
        MainWindow::showPicture(frame);
        if (recording)
            paintedAt.push_back(monotonicNanoseconds());
    }

    bool recording = false;
    std::vector<std::int64_t> paintedAt;
    std::vector<std::int64_t> entered;
};

template <typename T> T* child(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

void waitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
}

struct Rhythm
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double drift = 0;
};

// Plays the one card of `deck` at `interval` and measures each frame's onset
// against the ideal schedule: first frame + k × interval.
Rhythm playCard(RecordingWindow& window, const QString& deck, int interval, Qt::TimerType type)
{
    child<QTimer>(window, "TimerA")->setTimerType(type);
    Dialogs::setNextFileName(deck);
    child<QAction>(window, "mnuReset")->trigger();
    child<QAction>(window, "mnuLoad")->trigger();
    child<QPushButton>(window, "cmdShuffle")->click();
    child<QLineEdit>(window, "Text1")->setText(QString::number(interval));
    window.paintedAt.clear();
    window.entered.clear();
    window.recording = true;
    child<QPushButton>(window, "cmdStart")->click();
    waitUntil([&] { return child<QPushButton>(window, "cmdAgain")->isEnabled(); });
    window.recording = false;

    // The first entry is 始, shown by Start itself; the frames follow. A constant
    // delay from tick to screen is no fault of the rhythm, so the ideal
    // schedule, one frame every interval, is anchored at the frames' median
    // offset; the drift is the last frame's lateness against the first.
    std::vector<double> offsets;
    for (std::size_t k = 1; k < window.paintedAt.size(); ++k)
        offsets.push_back(static_cast<double>(window.paintedAt[k] - window.paintedAt[1]) / 1e6 -
                          static_cast<double>(k - 1) * interval);
    const double anchor = percentile(offsets, 0.5);
    std::vector<double> errors;
    for (const double offset : offsets)
        errors.push_back(std::abs(offset - anchor));
    if (std::getenv("YOMIBAN_BENCH_DETAIL")) {
        for (std::size_t k = 1; k < window.paintedAt.size(); ++k)
            std::fprintf(stderr, "%zu tick %.3f paint %.3f err %.3f\n", k,
                         (window.entered[k] - window.entered[1]) / 1e6 - (k - 1) * interval,
                         (window.paintedAt[k] - window.entered[k]) / 1e6, offsets[k - 1] - anchor);
    }
    Rhythm rhythm;
    rhythm.p50 = percentile(errors, 0.5);
    rhythm.p99 = percentile(errors, 0.99);
    rhythm.max = percentile(errors, 1.0);
    rhythm.drift = std::abs(offsets.back());
    if (window.paintedAt.size() != 106)
        std::fprintf(stderr, "expected 105 frames, got %zu\n", window.paintedAt.size() - 1);
    return rhythm;
}

int benchRhythm(const std::filesystem::path& folder)
{
    // One card of 50 morae: 105 frames.
    QString card;
    for (int i = 0; i < 5; ++i)
        card += QStringLiteral("あいうえおかきくけこ");
    const QString deck = QString::fromStdString((folder / "fifty.krt").string());
    QFile file(deck);
    file.open(QIODevice::WriteOnly);
    file.write(card.toUtf8() + "\r\n");
    file.close();

    RecordingWindow window(programDir.toStdString());
    window.show();
    QApplication::processEvents();
    for (const int interval : {20, 100, 500}) {
        const Rhythm precise = playCard(window, deck, interval, Qt::PreciseTimer);
        const Rhythm coarse = playCard(window, deck, interval, Qt::CoarseTimer);
        const double better = coarse.p99 / std::max(precise.p99, 0.001);
        const bool met = precise.p99 <= 1 && precise.drift <= 1 && (interval != 500 || better >= 5);
        printRow(
            {"1. rhythm at " + std::to_string(interval) + " ms: onset error p50 / p99 / max, drift",
             formatNumber(precise.p50, 3) + " / " + formatNumber(precise.p99, 3) + " / " +
                 formatNumber(precise.max, 3) + " ms, drift " + formatNumber(precise.drift, 3) +
                 " ms",
             formatNumber(coarse.p50, 3) + " / " + formatNumber(coarse.p99, 3) + " / " +
                 formatNumber(coarse.max, 3) + " ms, drift " + formatNumber(coarse.drift, 3) +
                 " ms (coarse timer)",
             formatNumber(better, 1) + "× better (p99)",
             interval == 500 ? "p99 and drift ≤ 1 ms, ≥ 5× better" : "p99 and drift ≤ 1 ms", met});
    }
    return 0;
}

int benchFrameCost()
{
    std::vector<Frame> pictures;
    for (const QString& name :
         QDir(programDir + "/50").entryList({"*.bmp"}, QDir::Files, QDir::Name))
        pictures.push_back({name.chopped(4).toStdString(), toPath(programDir + "/50/" + name)});

    RecordingWindow window(programDir.toStdString());
    window.show();
    QApplication::processEvents();
    for (const char* preset : {"mnu800", "mnu1024"}) {
        child<QAction>(window, preset)->trigger();
        QApplication::processEvents();
        const QSize box = child<QWidget>(window, "Image1")->size();

        constexpr int frames = 1000;
        std::vector<double> paint;
        for (int i = 0; i < frames; ++i) {
            const Frame& frame = pictures[static_cast<std::size_t>(i) % pictures.size()];
            const std::int64_t start = monotonicNanoseconds();
            window.showPicture(frame);
            paint.push_back((monotonicNanoseconds() - start) / 1e3);
        }

        // The floor: copying one frame of the box's size in memory.
        QImage from(box, QImage::Format_RGB32);
        QImage to(box, QImage::Format_RGB32);
        from.fill(Qt::white);
        std::vector<double> copy;
        for (int i = 0; i < frames; ++i) {
            const std::int64_t start = monotonicNanoseconds();
            std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
            copy.push_back((monotonicNanoseconds() - start) / 1e3);
        }
        const double p99 = percentile(paint, 0.99);
        const bool large = std::strcmp(preset, "mnu1024") == 0;
        printRow(
            {std::string("2. cost per frame, ") + (large ? "1024×768" : "800×600") + " (box " +
                 std::to_string(box.width()) + "×" + std::to_string(box.height()) +
                 "): median / p99",
             formatNumber(percentile(paint, 0.5), 0) + " / " + formatNumber(p99, 0) + " µs",
             formatNumber(percentile(copy, 0.5), 0) + " / " +
                 formatNumber(percentile(copy, 0.99), 0) + " µs (memory copy)",
             formatNumber(percentile(paint, 0.5) / std::max(percentile(copy, 0.5), 0.001), 1) + "×",
             large ? "p99 ≤ 2000 µs" : "–", !large || p99 <= 2000});
    }
    return 0;
}

std::int64_t peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Prints the start-up time (from `spawnedAt`, the parent's clock reading when
// it started this process) to the first paint, and the peak resident memory.
int probe(const QString& mode, std::int64_t spawnedAt)
{
    std::int64_t firstPaint = 0;
    struct FirstPaint : QObject
    {
        std::int64_t* at = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && *at == 0)
                *at = monotonicNanoseconds();
            return QObject::eventFilter(watched, event);
        }
    } filter;
    filter.at = &firstPaint;

    std::unique_ptr<QWidget> window;
    if (mode == QStringLiteral("yomiban")) {
        auto main = std::make_unique<MainWindow>(programDir.toStdString());
        child<QWidget>(*main, "Image1")->installEventFilter(&filter);
        window = std::move(main);
    } else {
        auto bare = std::make_unique<QWidget>();
        auto* label = new QLabel(QStringLiteral("よみばん"), bare.get());
        label->installEventFilter(&filter);
        window = std::move(bare);
    }
    window->show();
    waitUntil([&] { return firstPaint != 0; });

    if (mode == QStringLiteral("yomiban")) {
        // A whole test card, quickly.
        child<QLineEdit>(*window, "Text1")->setText(QStringLiteral("10"));
        child<QPushButton>(*window, "cmdTest")->click();
        waitUntil([&] { return child<QPushButton>(*window, "cmdAgain")->isEnabled(); });
    }
    std::printf("%lld %lld\n", static_cast<long long>(firstPaint - spawnedAt),
                static_cast<long long>(peakResidentKilobytes()));
    return 0;
}

int benchStartup(const QString& self)
{
    constexpr int runs = 10;
    std::map<QString, std::vector<double>> startup;
    std::map<QString, std::vector<double>> memory;
    for (int run = 0; run < runs; ++run) {
        for (const QString& mode : {QStringLiteral("yomiban"), QStringLiteral("bare")}) {
            QProcess child;
            const std::int64_t spawnedAt = monotonicNanoseconds();
            child.start(self, {QStringLiteral("probe"), mode, QString::number(spawnedAt)});
            child.waitForFinished(60000);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
            if (fields.size() != 2)
                return 1;
            startup[mode].push_back(fields[0].toDouble() / 1e6);
            memory[mode].push_back(fields[1].toDouble() / 1024);
        }
    }
    const double start = percentile(startup["yomiban"], 0.5);
    const double startFloor = percentile(startup["bare"], 0.5);
    const double peak = percentile(memory["yomiban"], 0.5);
    const double peakFloor = percentile(memory["bare"], 0.5);
    printRow({"3. start-up to first paint (median of 10)", formatNumber(start, 1) + " ms",
              formatNumber(startFloor, 1) + " ms (bare Qt window with one label)",
              formatNumber(start / startFloor) + "×", "≤ 1.2×", start / startFloor <= 1.2});
    printRow({"3. peak resident memory after a test card (median of 10)",
              formatNumber(peak, 1) + " MiB",
              formatNumber(peakFloor, 1) + " MiB (bare Qt window with one label)",
              formatNumber(peak / peakFloor) + "×", "≤ 1.2×", peak / peakFloor <= 1.2});
    return 0;
}

} // namespace

int benchDeckLoading(const std::filesystem::path& folder);

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Dialogs::answerMessagesAutomatically(true);
    const QStringList args = QApplication::arguments();
    const QString what = args.value(1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("yomiban-bench-" + std::to_string(QApplication::applicationPid()));
    std::filesystem::create_directories(folder);

    int status = 2;
    if (what == QStringLiteral("rhythm"))
        status = benchRhythm(folder);
    else if (what == QStringLiteral("frame-cost"))
        status = benchFrameCost();
    else if (what == QStringLiteral("startup"))
        status = benchStartup(QApplication::applicationFilePath());
    else if (what == QStringLiteral("probe"))
        status = probe(args.value(2), args.value(3).toLongLong());
    else if (what == QStringLiteral("deck"))
        status = benchDeckLoading(folder);
    else
        std::fprintf(stderr, "usage: yomiban_bench rhythm|frame-cost|startup|deck\n");
    std::filesystem::remove_all(folder);
    return status;
}
