// EncodingConverter on POSIX systems, with iconv (glibc's tables on Linux).
#include "core/encoding.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>

namespace yomiban {

namespace {

iconv_t handle(void* converter)
{
    return static_cast<iconv_t>(converter);
}

} // namespace

EncodingConverter::EncodingConverter(const char* toEncoding, const char* fromEncoding)
    : m_converter(iconv_open(toEncoding, fromEncoding))
{
    // iconv_open reports failure as the handle (iconv_t)-1.
    if (reinterpret_cast<std::intptr_t>(m_converter) == -1)
        throw std::runtime_error(std::string("no conversion from ") + fromEncoding + " to " +
                                 toEncoding);
}

EncodingConverter::~EncodingConverter()
{
    iconv_close(handle(m_converter));
}

void EncodingConverter::convert(std::string_view input,
                                const std::function<void(std::string_view)>& output,
                                std::size_t pieceSize)
{
    // Back to the initial shift state, whatever an earlier call left.
    iconv(handle(m_converter), nullptr, nullptr, nullptr, nullptr);
    const auto buffer = std::make_unique_for_overwrite<char[]>(pieceSize);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer.get();
        std::size_t outLeft = pieceSize;
        const std::size_t status = iconv(handle(m_converter), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output(std::string_view(buffer.get(), pieceSize - outLeft));
        if (status != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        const auto offset = static_cast<std::size_t>(in - input.data());
        if (error == EILSEQ || error == EINVAL)
            throw EncodingError("a character that cannot be converted", offset);
        throw EncodingError("the conversion failed", offset);
    }
}

} // namespace yomiban
