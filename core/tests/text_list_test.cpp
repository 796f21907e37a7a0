#include "core/text_list.h"

#include <gtest/gtest.h>
#include <stdexcept>

using yomiban::TextList;

TEST(TextList, ReadingPastTheEndGivesTheEmptyText)
{
    TextList list;
    list.append("a");
    list.append("b");
    list.append("c");
    EXPECT_EQ(list.at(2), "c");
    EXPECT_EQ(list.at(3), "");
    EXPECT_EQ(list.at(5), "");
    EXPECT_EQ(list.at(-1), "");
}

TEST(TextList, SetReplacesBelowTheSizeAndAppendsAtOrBeyondIt)
{
    TextList list;
    list.set(0, "a");
    list.set(1, "b");
    list.set(0, "x");
    list.set(7, "far");
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"x", "b", "far"}));
    list.clear();
    EXPECT_EQ(list.size(), 0);
}

TEST(TextList, HoldsAtMost32767Entries)
{
    TextList list;
    for (int i = 0; i < TextList::maxSize; ++i)
        list.append({});
    EXPECT_EQ(list.size(), 32767);
    EXPECT_THROW(list.append("one too many"), std::length_error);
    EXPECT_EQ(list.size(), 32767);
}

TEST(FrameList, ReadingPastTheEndGivesTheEmptyFrame)
{
    yomiban::FrameList frames;
    frames.append({"あ", "/p/50/あ.bmp"});
    EXPECT_EQ(frames.at(0).name, "あ");
    EXPECT_TRUE(frames.at(1).isEmpty());
}
