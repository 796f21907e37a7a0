#include "app/command_line.h"
#include "server/hall_service.h"
#include "ui/system/termination_requests.h"
#include "ui/system/translations.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <shellapi.h>
#endif

namespace {

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // Windows' argv is in the ANSI code page, which may have no bytes for the
    // characters of a deck's name; the command line is kept in UTF-16 too.
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Answers a command line that opens no window: --help, --version, or one that
// cannot be followed. Returns the exit status.
int answer(const yomiban::CommandLine& commandLine)
{
    using Request = yomiban::CommandLine::Request;
    if (commandLine.request() == Request::Help) {
        print(stdout, commandLine.helpText());
        return 0;
    }
    if (commandLine.request() == Request::Version) {
        print(stdout, QStringLiteral("yomiban %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    print(stderr,
          QStringLiteral("yomiban: %1\n\n%2").arg(commandLine.error(), commandLine.helpText()));
    return yomiban::CommandLine::usageErrorStatus;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("yomiban"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    const yomiban::CommandLine commandLine(argumentList(argc, argv));
    // Answered without any application object, so without a display.
    if (commandLine.request() != yomiban::CommandLine::Request::Read)
        return answer(commandLine);

    // The command line is yomiban's alone: Qt's own options (-platform, -style…)
    // are not among its options, and Qt sees only the program's name, so that
    // no deck's name can be taken for one of them. Qt takes its settings from
    // the QT_* environment variables instead.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    yomiban::installJapaneseTranslations(app);

    yomiban::MainWindow window;
    // 会場の端末に表示: the window offers it, the hall server serves it.
    window.setHallLinkMaker([](yomiban::FramePresenter& presenter, yomiban::FrameTimer& timer,
                               const std::filesystem::path& programFolder, QObject* parent) {
        return new yomiban::HallService(presenter, timer, programFolder, parent);
    });
    window.show();
    // A request to end the program (a session ending, Ctrl+C) closes it as
    // its window's close does, even while a dialog waits for an answer:
    // quitting leaves every running event loop, so each open dialog returns
    // as if cancelled, and none opens after it.
    yomiban::TerminationRequests terminationRequests;
    QObject::connect(&terminationRequests, &yomiban::TerminationRequests::requested, &app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    if (const auto& serve = commandLine.serve()) {
        QTimer::singleShot(0, &window, [&window, serve = *serve] {
            window.startHallServer(serve.address, serve.port);
        });
    }
    if (const auto& deck = commandLine.deck()) {
        // Loaded from the running event loop, as the menu's Load is, so that a
        // message about a bad deck comes over the shown window.
        QTimer::singleShot(0, &window, [&window, file = *deck] { window.reader().loadDeck(file); });
    }
    return QApplication::exec();
}
