#include "app/command_line.h"

#include <QDir>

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

} // namespace

CommandLine::CommandLine(const QStringList& arguments)
{
    m_parser.setApplicationDescription(
        QStringLiteral("よみばん — かるたの札を一音ずつ大きな絵で読み上げます。"));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addOption(m_serveOption);
    m_parser.addPositionalArgument(QStringLiteral("DECK"),
                                   QStringLiteral("起動してすぐ読み込むかるたファイル（.krt）"),
                                   QStringLiteral("[DECK]"));

    if (!m_parser.parse(arguments)) {
        m_request = Request::UsageError;
        m_error = m_parser.errorText();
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

} // namespace yomiban
