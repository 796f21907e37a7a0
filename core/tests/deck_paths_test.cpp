// Decks and pictures under the names Windows users give them: Japanese, with
// spaces, in a program folder of the same kind; a deck as a Windows program
// writes it; a deck another program holds locked. The Windows build runs these
// under Wine, where paths are UTF-16 and must never pass through the ANSI
// code page.

#include "core/deck_file.h"
#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"
#include "core/utf8.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

using namespace yomiban;
using Strings = std::vector<std::string>;

namespace {

// A window that keeps every picture the reader prepares.
class PictureKeepingView : public FakeView
{
public:
    void prepareFrame(const Frame& frame) override
    {
        if (frame.picture)
            pictures.push_back(*frame.picture);
        FakeView::prepareFrame(frame);
    }

    std::vector<std::filesystem::path> pictures;
};

class DeckPaths : public testing::Test
{
protected:
    explicit DeckPaths(std::string_view programFolderName = "よみばん")
        : programFolder(temp.path() / pathFromUtf8(programFolderName))
    {
        std::filesystem::create_directories(programFolder / "50");
        write(programFolder / "50" / "TEST.krt", "\x82\xC4\r\n"); // て
        window.attach(reader);
        reader.startUp();
    }

    static std::filesystem::path write(const std::filesystem::path& file, std::string_view bytes)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(stream.flush()) << utf8FromPath(file);
        return file;
    }

    static std::string readBytes(const std::filesystem::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        EXPECT_TRUE(stream.is_open()) << utf8FromPath(file);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    TempFolder temp;
    std::filesystem::path programFolder;
    PictureKeepingView window;
    Reader reader{window, programFolder};
};

class SpacedJapaneseProgramFolder : public DeckPaths
{
protected:
    SpacedJapaneseProgramFolder() : DeckPaths("よみばん 1.0 (読み札)") {}
};

// Saved by a Windows program in code page 932 with CR LF: full-width spaces,
// ～ and － as a Japanese input method types them, NEC ① and IBM 髙 﨑,
// half-width katakana, an empty line, and a backslash.
const Strings windowsDeckCards = {
    "あきのたの\u3000かりほのいほの\u3000とまをあらみ",
    "はるすぎて\uFF5Eなつきにけらし",
    "第①首\u3000\uFF0D\u3000天智天皇",
    "ｶﾀｶﾅと髙橋と﨑",
    "",
    "Ｃ：＼ｆｏｌｄｅｒ \\100",
};

} // namespace

TEST_F(DeckPaths, ADeckWrittenOnWindowsLoadsWithTheSameCards)
{
    const auto saved = pathFromUtf8(YOMIBAN_TEST_DECKS "/百人一首 抜粋.krt");
    const std::string bytes = readBytes(saved);
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    TextList list;
    std::int16_t cursor = 0;
    readDeckLines(saved, list, cursor);
    EXPECT_EQ(list.entries(), windowsDeckCards);

    // The same deck with LF alone, chosen from a folder named in Japanese.
    std::string lf;
    for (const char c : bytes) {
        if (c != '\r')
            lf += c;
    }
    reader.loadDeck(write(temp.path() / pathFromUtf8("札 の 束/百人一首 抜粋 LF.krt"), lf));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(reader.deck().entries(), windowsDeckCards);
    EXPECT_EQ(window.count, "6");
}

TEST_F(SpacedJapaneseProgramFolder, TheTestDeckAndEveryPictureOpen)
{
    reader.run(Command::Test);
    ASSERT_TRUE(window.messages.empty());
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "次");

    // Every picture asked for lies in the picture folder, and a file written
    // there is read back through the UTF-8 name the core passes around.
    ASSERT_FALSE(window.pictures.empty());
    for (const auto& picture : window.pictures) {
        EXPECT_EQ(picture.parent_path(), programFolder / "50") << utf8FromPath(picture);
        write(picture, "BM");
        EXPECT_EQ(readBytes(pathFromUtf8(utf8FromPath(picture))), "BM");
    }
    EXPECT_TRUE(std::filesystem::exists(programFolder / "50" / pathFromUtf8("て.bmp")));
}

TEST_F(SpacedJapaneseProgramFolder, AJapaneseDeckNameOpensAndNamesItselfWhenMissing)
{
    reader.loadDeck(
        write(programFolder / pathFromUtf8("百人一首（上の句）.krt"), "\x82\xA0\r\n\x82\xA2\r\n"));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(reader.deck().entries(), (Strings{"あ", "い"}));

    reader.loadDeck(programFolder / pathFromUtf8("ない 札.krt"));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0],
              std::string(loadFailedMessage) + "\nない 札.krt\nファイルが見つかりません。");
    EXPECT_EQ(reader.deck().entries(), (Strings{"あ", "い"}));
}

TEST_F(DeckPaths, ADeckLockedByAnotherProgramIsALoadFailure)
{
#ifndef _WIN32
    GTEST_SKIP() << "only Windows lets a program lock a file against every reader";
#else
    const auto file = write(temp.path() / pathFromUtf8("使用中の札.krt"), "\x82\xA0\r\n");
    // As an editor that has the deck open and shares it with no one.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    reader.loadDeck(file);
    CloseHandle(handle);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0],
              std::string(loadFailedMessage) + "\n使用中の札.krt\nファイルを開けません。");
    EXPECT_EQ(reader.deck().size(), 0);
    EXPECT_EQ(window.count, "0");

    // Once the other program lets it go, it loads.
    window.messages.clear();
    reader.loadDeck(file);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(reader.deck().entries(), Strings{"あ"});
#endif
}
