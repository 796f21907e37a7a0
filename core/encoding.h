#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yomiban {

// Why text could not be converted. `offset` is the position in the input of the
// first byte that could not be converted, or of the end of the input when it
// ends in the middle of a character.
class EncodingError : public std::runtime_error
{
public:
    EncodingError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), m_offset(offset)
    {
    }
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset = 0;
};

// Converts bytes between two encodings with iconv, e.g. EncodingConverter("UTF-8", "CP932").
class EncodingConverter
{
public:
    // Throws std::runtime_error when iconv has no such conversion.
    EncodingConverter(const char* toEncoding, const char* fromEncoding);
    ~EncodingConverter();
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;

    // Converts all of `input`, handing the result to `output` in pieces of at
    // most `pieceSize` bytes, so that a large input needs no second copy of
    // itself. On a byte that cannot be converted, hands on everything before
    // it, then throws EncodingError.
    void convert(std::string_view input, const std::function<void(std::string_view)>& output,
                 std::size_t pieceSize = std::size_t{256} * 1024);

private:
    void* m_converter = nullptr;
};

// The whole of `input` converted; throws as EncodingConverter does.
std::string convertEncoding(std::string_view input, const char* toEncoding,
                            const char* fromEncoding);

} // namespace yomiban
