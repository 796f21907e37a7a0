#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace yomiban {

namespace {

// [ADDRESS:]PORT, an IPv6 address in brackets: [::1]:8360.
std::optional<CommandLine::Serve> parseServe(const QString& text)
{
    CommandLine::Serve serve;
    QString port = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString host = text.left(colon);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (!serve.address.setAddress(host))
            return std::nullopt;
        port = text.mid(colon + 1);
    }
    bool isNumber = false;
    const uint value = port.toUInt(&isNumber);
    if (!isNumber || value < 1 || value > 65535)
        return std::nullopt;
    serve.port = static_cast<quint16>(value);
    return serve;
}

// Why the parser refused `arguments`: the first option it does not know, or
// a known one given a value, in the words of the program. The parser's own
// words are English.
QString refusal(const QStringList& arguments, const QList<QCommandLineOption>& options)
{
    QStringList names;
    QStringList takingValues;
    for (const QCommandLineOption& option : options) {
        names << option.names();
        if (!option.valueName().isEmpty())
            takingValues << option.names();
    }
    const auto isShortName = [&names](QChar letter) { return names.contains(QString(letter)); };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        // "--name" is one option; "-hv" as many as it has letters.
        const bool isLong = argument.startsWith(QLatin1String("--"));
        const QString body = argument.mid(isLong ? 2 : 1);
        const QString name = body.section(QLatin1Char('='), 0, 0);
        const bool known =
            !name.isEmpty() &&
            (isLong ? names.contains(name) : std::all_of(name.begin(), name.end(), isShortName));
        if (!known)
            return QStringLiteral("「%1」というオプションはありません。").arg(argument);
        if (isLong && takingValues.contains(name)) {
            // Its value follows after "=" or as the next argument.
            if (!body.contains(QLatin1Char('=')) && i + 1 >= arguments.size())
                return QStringLiteral("「%1」には値を続けてください。").arg(argument);
            if (!body.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        if (body.contains(QLatin1Char('=')))
            return QStringLiteral("「%1」: このオプションに値は付けられません。").arg(argument);
    }
    return QStringLiteral("コマンドラインを読めません。");
}

} // namespace

CommandLine::CommandLine(const QStringList& arguments)
{
    if (!arguments.isEmpty() && !arguments.constFirst().isEmpty())
        m_program = QFileInfo(arguments.constFirst()).fileName();
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addOption(m_serveOption);
    m_parser.addPositionalArgument(QStringLiteral("DECK"), m_deckDescription,
                                   QStringLiteral("[DECK]"));

    if (!m_parser.parse(arguments)) {
        m_request = Request::UsageError;
        m_error = refusal(arguments, {m_help, m_version, m_serveOption});
        return;
    }
    // Help and version win over anything else, as with most programs.
    if (m_parser.isSet(m_help)) {
        m_request = Request::Help;
        return;
    }
    if (m_parser.isSet(m_version)) {
        m_request = Request::Version;
        return;
    }
    if (m_parser.isSet(m_serveOption)) {
        m_serve = parseServe(m_parser.value(m_serveOption));
        if (!m_serve) {
            m_request = Request::UsageError;
            m_error = QStringLiteral(
                "--serve には [ADDRESS:]PORT を指定してください（PORT は 1～65535）。");
            return;
        }
    }
    const QStringList decks = m_parser.positionalArguments();
    if (decks.size() > 1) {
        m_request = Request::UsageError;
        m_error = QStringLiteral("かるたファイルは一つだけ指定できます。");
        return;
    }
    if (!decks.isEmpty()) {
        const QString deck = QDir::current().absoluteFilePath(decks.constFirst());
        m_deck = std::filesystem::path(deck.toStdU16String());
    }
}

QString CommandLine::helpText() const
{
    // Two columns, as command-line programs print them.
    const auto names = [](const QCommandLineOption& option) {
        QStringList spelled;
        for (const QString& name : option.names())
            spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return spelled.join(QStringLiteral(", "));
    };
    const QString deck = QStringLiteral("DECK");
    const QString serve = names(m_serveOption) + QLatin1Char(' ') + m_serveOption.valueName();
    const qsizetype column =
        std::max({names(m_help).size(), names(m_version).size(), serve.size(), deck.size()}) + 2;
    const auto row = [column](const QString& left, const QString& right) {
        return QStringLiteral("  ") + left.leftJustified(column) + right + QLatin1Char('\n');
    };
    return QStringLiteral("使い方: %1 [オプション] [DECK]\n").arg(m_program) +
           QStringLiteral("よみばん — かるたの札を一音ずつ大きな絵で読み上げます。\n\n") +
           QStringLiteral("オプション:\n") + row(names(m_help), m_help.description()) +
           row(names(m_version), m_version.description()) +
           row(serve, m_serveOption.description()) + QStringLiteral("\n引数:\n") +
           row(deck, m_deckDescription);
}

} // namespace yomiban
