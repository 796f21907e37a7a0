#include "core/test_card.h"

#include "core/deck_file.h"

#include <algorithm>

namespace yomiban {

TestOrder withTestDeck(const TextList& order, std::int16_t lineCursor,
                       const std::filesystem::path& testDeck)
{
    TestOrder test{order, std::min(lineCursor, order.size())};
    readDeckLines(testDeck, test.order, test.lineCursor);
    return test;
}

} // namespace yomiban
