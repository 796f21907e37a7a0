#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <span>
#include <utility>

namespace yomiban::testing {

// Frame names with the colour of the solid picture the tests give them.
std::span<const std::pair<const char*, QRgb>> solidPictures();

// The colour the tests' picture of `frame` has.
QRgb colourOf(const char* frame);

// A program folder of a test's own: the picture folder "50" with a solid
// picture of every frame the tests play, the test deck (て), and decks the
// test writes. The settings the program keeps are emptied too: they live in
// Qt's test folder (QStandardPaths::setTestModeEnabled), never the user's.
class ProgramFolder
{
public:
    ProgramFolder();

    QString path() const { return m_folder.path(); }
    std::filesystem::path programFolder() const;
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Writes `bytes` as the deck `name` and returns its path.
    QString writeDeck(const QByteArray& bytes,
                      const QString& name = QStringLiteral("deck.krt")) const;

    // The program's settings store, as the window opens it.
    static void clearSettings();

private:
    QTemporaryDir m_folder;
};

} // namespace yomiban::testing
