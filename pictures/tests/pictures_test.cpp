/*
 * Checks the built program folder against its own data: the decks are read and cut into morae, and
 * each mora and each fixed frame name must have a picture that loads. It also pins the size and
 * first card of the two shipped decks, and runs the picture maker again to compare its bitmaps
 * byte for byte. The tests work on real files under paths set at compile time, so the pictures,
 * decks and picture maker must be built first.
 */
#include "core/deck_file.h"
#include "core/frames.h"
#include "core/utf8.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace yomiban;

namespace {

const std::filesystem::path programFolder = YOMIBAN_PROGRAM_DIR;
const QString pictureFolder = QString::fromUtf8(YOMIBAN_PROGRAM_DIR "/50");

std::vector<std::filesystem::path> decksAndTestDeck()
{
    std::vector<std::filesystem::path> decks = {programFolder / "50" / "TEST.krt"};
    for (const auto& entry : std::filesystem::directory_iterator(programFolder / "decks"))
        decks.push_back(entry.path());
    return decks;
}

} // namespace

TEST(Pictures, EveryMoraOfEveryShippedDeckHasItsPicture)
{
    const auto decks = decksAndTestDeck();
    // TEST.krt plus two files in decks make three; a stray file in that folder fails here too.
    ASSERT_EQ(decks.size(), 3u);
    // Being a set, it checks a mora that many cards share only once.
    std::set<std::string> names = {std::string(frame::title),     std::string(frame::start),
                                   std::string(frame::end),       std::string(frame::blank),
                                   std::string(frame::firstBeat), std::string(frame::secondBeat),
                                   std::string(frame::next)};
    for (const auto& deck : decks) {
        TextList cards;
        std::int16_t cursor = 0;
        readDeckLines(deck, cards, cursor);
        EXPECT_GT(cards.size(), 0) << deck;
        for (const std::string& card : cards.entries()) {
            for (const std::string& mora : cutMorae(card))
                names.insert(mora);
        }
    }
    for (const std::string& name : names) {
        const QString path = QString::fromStdString(utf8FromPath(picturePath(programFolder, name)));
        // A missing or unreadable file gives a null image rather than an exception, so the loop
        // goes on and reports each absent name.
        const QImage picture(path);
        EXPECT_FALSE(picture.isNull()) << "no picture for " << name;
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8) << name;
    }
}

TEST(Pictures, DecksHoldTheirCards)
{
    TextList poems;
    std::int16_t cursor = 0;
    readDeckLines(programFolder / "decks" / "hyakunin-isshu.krt", poems, cursor);
    ASSERT_EQ(poems.size(), 100);
    EXPECT_EQ(poems.at(0), "あきのたのかりおのいおのとまをあらみ、わがころもではつゆにぬれつつ");
    TextList proverbs;
    cursor = 0;
    readDeckLines(programFolder / "decks" / "iroha-edo.krt", proverbs, cursor);
    ASSERT_EQ(proverbs.size(), 48);
    EXPECT_EQ(proverbs.at(0), "いぬもあるけばぼうにあたる");
}

TEST(Pictures, TheSameFontDrawsTheSameBytes)
{
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    QStringList arguments = {again.path()};
    if (!QString::fromUtf8(YOMIBAN_PICTURE_FONT).isEmpty())
        arguments << QString::fromUtf8(YOMIBAN_PICTURE_FONT);
    // Waits for the program to end; a failed start or a crash comes back as a negative number, so
    // comparing with 0 catches those too.
    ASSERT_EQ(QProcess::execute(QString::fromUtf8(YOMIBAN_MAKE_PICTURES), arguments), 0);

    const QStringList built = QDir(pictureFolder).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    // Both lists are sorted by name, so a missing or an extra picture shows as a difference.
    EXPECT_EQ(QDir(again.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name), built);
    for (const QString& name : built) {
        QFile first(pictureFolder + "/" + name);
        QFile second(again.filePath(name));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps whole bitmaps out of the failure message.
        EXPECT_TRUE(first.readAll() == second.readAll()) << name.toStdString();
    }
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
