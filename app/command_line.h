#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHostAddress>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace yomiban {

// The command line `yomiban [options] [DECK]`. It is read before any window or
// application object exists, so that --help, --version and a mistyped option
// are answered without a display. The usage and the errors are in Japanese,
// as the rest of the program is; the option names are the usual ones.
class CommandLine
{
public:
    enum class Request
    {
        Read,      // open the window, loading the deck if one is named
        Help,      // print the usage on standard output
        Version,   // print the version on standard output
        UsageError // print the error and the usage on standard error
    };

    // Exit status for a command line that cannot be followed, as command-line
    // programs give for a usage error.
    static constexpr int usageErrorStatus = 2;

    // `arguments` begins with the program's name, as argv does.
    explicit CommandLine(const QStringList& arguments);

    Request request() const { return m_request; }
    // The deck to load at start-up, made absolute against the current folder.
    const std::optional<std::filesystem::path>& deck() const { return m_deck; }
    // --serve [ADDRESS:]PORT: 会場の端末に表示 from the start, on every address
    // of the machine unless one is given.
    struct Serve
    {
        QHostAddress address = QHostAddress::Any;
        quint16 port = 0;
    };
    const std::optional<Serve>& serve() const { return m_serve; }
    // Why the command line was refused, for UsageError.
    const QString& error() const { return m_error; }
    // The usage, headed by the name of the program's file.
    QString helpText() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("この使い方を表示して終了します。")};
    QCommandLineOption m_version{{QStringLiteral("v"), QStringLiteral("version")},
                                 QStringLiteral("バージョンを表示して終了します。")};
    QCommandLineOption m_serveOption{
        QStringLiteral("serve"),
        QStringLiteral("会場の端末に読み上げを表示するサーバーを起動時に始めます。ADDRESS を省くと"
                       "この PC のすべてのアドレスで待ち受けます。"),
        QStringLiteral("[ADDRESS:]PORT")};
    std::optional<Serve> m_serve;
    QString m_deckDescription = QStringLiteral("起動してすぐ読み込むかるたファイル（.krt）");
    QString m_program = QStringLiteral("yomiban");
    Request m_request = Request::Read;
    std::optional<std::filesystem::path> m_deck;
    QString m_error;
};

} // namespace yomiban
