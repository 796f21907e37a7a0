// Cost per frame of the real main window under Qt's offscreen platform, the
// start-up probe that bench/run starts as a child process, and the helpers of
// bench/screen_rhythm.sh: the coarse reference window, the solid pictures and
// the rhythm table.

#include "bench/bench_table.h"
#include "bench/solid_pictures.h"
#include "ui/dialogs/dialogs.h"
#include "ui/frames/picture_box.h"
#include "ui/timing/frame_timer.h"
#include "ui/window/main_window.h"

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
#include <malloc.h>

using namespace yomiban;

namespace {

const QString programDir = QString::fromUtf8(YOMIBAN_PROGRAM_DIR);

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

// The reference window for bench/screen_rhythm.sh: the program's window, started
// as main() starts it, with the frame timer switched to Qt's coarse timer.
int showReference(const QString& programFolder)
{
    MainWindow window(programFolder.toStdString());
    child<FrameTimer>(window, "TimerA")->setTimerType(Qt::CoarseTimer);
    window.show();
    return QApplication::exec();
}

int benchFrameCost()
{
    std::vector<Frame> pictures;
    for (const QString& name :
         QDir(programDir + "/50").entryList({"*.bmp"}, QDir::Files, QDir::Name))
        pictures.push_back({name.chopped(4).toStdString(), toPath(programDir + "/50/" + name)});

    MainWindow window(programDir.toStdString());
    window.show();
    QApplication::processEvents();
    for (const char* preset : {"mnu800", "mnu1024"}) {
        child<QAction>(window, preset)->trigger();
        QApplication::processEvents();
        const QSize box = child<PictureBox>(window, "Image1")->renderSize();

        // What a tick does: swap in the frame prepared after the tick before and
        // paint it. The preparing (read, convert, scale) is timed apart.
        constexpr int frames = 1000;
        std::vector<double> paint;
        std::vector<double> prepare;
        for (int i = 0; i < frames; ++i) {
            const Frame& frame = pictures[static_cast<std::size_t>(i) % pictures.size()];
            std::int64_t start = monotonicNanoseconds();
            window.prepareFrame(frame);
            prepare.push_back((monotonicNanoseconds() - start) / 1e3);
            start = monotonicNanoseconds();
            window.showFrame(frame);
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
        const std::string where = std::string(large ? "1024×768" : "800×600") + " (box " +
                                  std::to_string(box.width()) + "×" + std::to_string(box.height()) +
                                  ")";
        const std::string copied = formatNumber(percentile(copy, 0.5), 0) + " / " +
                                   formatNumber(percentile(copy, 0.99), 0) + " µs (memory copy)";
        printRow(
            {"2. cost at the tick (swap + paint), " + where + ": median / p99",
             formatNumber(percentile(paint, 0.5), 0) + " / " + formatNumber(p99, 0) + " µs", copied,
             formatNumber(percentile(paint, 0.5) / std::max(percentile(copy, 0.5), 0.001), 1) + "×",
             "p99 ≤ 300 µs", p99 <= 300});
        printRow(
            {"2. preparing a frame after its tick (read, convert, scale), " + where +
                 ": median / p99",
             formatNumber(percentile(prepare, 0.5), 0) + " / " +
                 formatNumber(percentile(prepare, 0.99), 0) + " µs",
             copied,
             formatNumber(percentile(prepare, 0.5) / std::max(percentile(copy, 0.5), 0.001), 1) +
                 "×",
             "–", true});
    }
    return 0;
}

// Linux's /proc tells the memory figures below; elsewhere they are unknown
// (-1) or not printed.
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

// Prints to stderr what the resident memory is, by mapping (files by name,
// anonymous memory together): what `YOMIBAN_BENCH_MEMORY=1 yomiban_bench probe
// yomiban 0` shows.
void printResidentMemory()
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    std::map<QByteArray, std::int64_t> resident;
    QByteArray mapping;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-')) {
            mapping = fields.size() >= 6 ? fields[5] : QByteArray("[anonymous]");
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            resident[mapping] += fields[1].toLongLong();
        }
    }
    std::vector<std::pair<std::int64_t, QByteArray>> sorted;
    for (const auto& [name, kilobytes] : resident)
        sorted.emplace_back(kilobytes, name);
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [kilobytes, name] : sorted) {
        if (kilobytes >= 256)
            std::fprintf(stderr, "%8lld KiB  %s\n", static_cast<long long>(kilobytes),
                         name.constData());
    }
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
    const std::int64_t peakAtFirstPaint = peakResidentKilobytes();
    if (qEnvironmentVariable("YOMIBAN_BENCH_MEMORY") == QStringLiteral("first-paint"))
        printResidentMemory();

    if (mode == QStringLiteral("yomiban")) {
        // A whole test card, quickly.
        child<QLineEdit>(*window, "Text1")->setText(QStringLiteral("10"));
        child<QPushButton>(*window, "cmdTest")->click();
        waitUntil([&] { return child<QPushButton>(*window, "cmdAgain")->isEnabled(); });
    }
    std::printf("%lld %lld\n", static_cast<long long>(firstPaint - spawnedAt),
                static_cast<long long>(peakResidentKilobytes()));
    if (qEnvironmentVariableIsSet("YOMIBAN_BENCH_MEMORY")) {
        const struct mallinfo2 heap = mallinfo2();
        std::fprintf(stderr, "peak at first paint %lld KiB; heap in use %zu KiB, free %zu KiB\n",
                     static_cast<long long>(peakAtFirstPaint), heap.uordblks / 1024,
                     heap.fordblks / 1024);
        printResidentMemory();
    }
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
              formatNumber(start / startFloor) + "×", "≤ 1.3×", start / startFloor <= 1.3});
    printRow({"3. peak resident memory after a test card (median of 10)",
              formatNumber(peak, 1) + " MiB",
              formatNumber(peakFloor, 1) + " MiB (bare Qt window with one label)",
              formatNumber(peak / peakFloor) + "×", "≤ 1.35×", peak / peakFloor <= 1.35});
    return 0;
}

} // namespace

int benchDeckLoading(const std::filesystem::path& folder);
int rhythmStats(const QString& folder);
int hallLoadStats(const QString& folder, int viewerCount, int viewersNice);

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
    if (what == QStringLiteral("show"))
        status = showReference(args.value(2));
    else if (what == QStringLiteral("pictures"))
        status = writeSolidPictures(args.value(2)) ? 0 : 1;
    else if (what == QStringLiteral("rhythm-stats"))
        status = rhythmStats(args.value(2));
    else if (what == QStringLiteral("hall-load-stats"))
        status = hallLoadStats(args.value(2), args.value(3).toInt(), args.value(4).toInt());
    else if (what == QStringLiteral("colours"))
        status = printSolidColours();
    else if (what == QStringLiteral("frame-cost"))
        status = benchFrameCost();
    else if (what == QStringLiteral("startup"))
        status = benchStartup(QApplication::applicationFilePath());
    else if (what == QStringLiteral("probe"))
        status = probe(args.value(2), args.value(3).toLongLong());
    else if (what == QStringLiteral("deck"))
        status = benchDeckLoading(folder);
    else
        std::fprintf(stderr, "usage: yomiban_bench frame-cost|startup|deck|show PROGRAM_FOLDER|"
                             "pictures FOLDER|colours|rhythm-stats FOLDER|"
                             "hall-load-stats FOLDER VIEWERS NICENESS\n");
    std::filesystem::remove_all(folder);
    return status;
}
