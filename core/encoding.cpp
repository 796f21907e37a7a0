#include "core/encoding.h"

namespace yomiban {

std::string convertEncoding(std::string_view input, const char* toEncoding,
                            const char* fromEncoding)
{
    std::string result;
    EncodingConverter(toEncoding, fromEncoding).convert(input, [&result](std::string_view piece) {
        result += piece;
    });
    return result;
}

} // namespace yomiban
