// Runs the reader with an allocator that refuses large requests, as a machine
// short of memory would: Load, Test and Start must answer with a message and
// lose nothing, never abort.

#include "core/reader.h"
#include "core/tests/fake_view.h"
#include "core/tests/temp_folder.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

// Requests above this many bytes fail while it is not zero.
std::atomic<std::size_t> allocationLimit{0};

void* allocate(std::size_t size)
{
    const std::size_t limit = allocationLimit.load();
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Limits allocations for as long as it lives.
class MemoryLimit
{
public:
    explicit MemoryLimit(std::size_t bytes) { allocationLimit = bytes; }
    ~MemoryLimit() { allocationLimit = 0; }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
};

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}

using namespace yomiban;

namespace {

constexpr std::size_t MiB = std::size_t{1024} * 1024;

class OutOfMemory : public testing::Test
{
protected:
    OutOfMemory()
    {
        folder.write("50/TEST.krt", "\x82\xC4\r\n"); // て
        window.attach(reader);
        reader.startUp();
    }

    void loadDeck(const std::string& bytes) { reader.loadDeck(folder.write("deck.krt", bytes)); }

    TempFolder folder;
    FakeView window;
    Reader reader{window, folder.path()};
};

} // namespace

TEST_F(OutOfMemory, LoadOfADeckTooLargeForTheMemoryKeepsTheDeckBefore)
{
    loadDeck("\x82\xA0\r\n");
    const std::string large(10 * MiB, 'a');
    {
        MemoryLimit limit(8 * MiB);
        loadDeck(large);
    }
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find("メモリが足りません"), std::string::npos);
    EXPECT_EQ(reader.deck().entries(), std::vector<std::string>{"あ"});
    EXPECT_EQ(window.count, "1");
}

TEST_F(OutOfMemory, StartOfTheLongestCardCostsNoMoreThanItsShownMorae)
{
    // 12 million morae on one line; only the first 16381 are shown.
    loadDeck(std::string(12 * MiB, 'a'));
    reader.run(Command::Shuffle);
    MemoryLimit limit(16 * MiB);
    reader.run(Command::Start);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.running);
    EXPECT_EQ(reader.cardFrames().size(), TextList::maxSize);
    // Nor does the list of cards read keep a copy of it.
    EXPECT_EQ(reader.history().cards().front(), std::string(240, 'a') + "…");
}

TEST_F(OutOfMemory, StartAndTestThatCannotBuildTheirCardChangeNothing)
{
    std::string card;
    for (int i = 0; i < 20000; ++i)
        card += "\x82\xA0";
    loadDeck(card + "\r\n");
    reader.run(Command::Shuffle);
    const std::string before = window.availability();
    {
        // The frame list of a long card needs about 1 MiB.
        MemoryLimit limit(MiB / 4);
        reader.run(Command::Start);
    }
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_NE(window.messages[0].find("メモリが足りません"), std::string::npos);
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.availability(), before);
    EXPECT_EQ(reader.readingOrder().size(), 1);
    EXPECT_EQ(window.shownFrame(), "題");

    // Test after a Reset, whose reading order the long card fills. The limit
    // is below what reading the test deck takes on every system: the file's
    // buffer alone is 8 KiB with glibc, 4 KiB with MinGW-w64.
    reader.run(Command::Reset);
    window.messages.clear();
    {
        MemoryLimit limit(1024);
        reader.run(Command::Test);
    }
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_FALSE(reader.testRun());
    EXPECT_EQ(window.count, "1");
    EXPECT_FALSE(window.running);

    // With memory back, both work.
    reader.run(Command::Test);
    window.playToEnd();
    EXPECT_EQ(window.shownFrame(), "次");
}
