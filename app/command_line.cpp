#include "app/command_line.h"

#include <QDir>

namespace yomiban {

CommandLine::CommandLine(const QStringList& arguments)
{
    m_parser.setApplicationDescription(
        QStringLiteral("よみばん — かるたの札を一音ずつ大きな絵で読み上げます。"));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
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
