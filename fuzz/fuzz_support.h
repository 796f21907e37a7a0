#pragma once

#include "core/text_list.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// What the fuzz targets share: a check that ends the run, so that libFuzzer
// keeps the input that broke a promise, and a reader of the input's bytes.

namespace yomiban::fuzz {

// Prints `what` and aborts.
[[noreturn]] void fail(std::string_view what);

inline void require(bool holds, std::string_view what)
{
    if (!holds)
        fail(what);
}

// Hands out the input piece by piece. Past the end it gives zeros and empty
// text, so that every input, however short, is a valid one.
class InputBytes
{
public:
    InputBytes(const std::uint8_t* data, std::size_t size)
        : m_text(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t byte();
    std::uint16_t uint16();
    std::int32_t int32();
    // The next `count` bytes, or as many as are left.
    std::string_view take(std::size_t count);
    std::string_view rest() { return take(m_text.size()); }

private:
    std::string_view m_text;
};

// The program folder the targets build their frames for.
const std::filesystem::path& programFolder();

// Every frame with a picture has the picture <programFolder>/50/<name>.bmp: a
// direct child of the picture folder, lexically normal, named after the
// frame. A frame without one has a name that could not be a file name.
void requireSafePictures(const FrameList& frames);

} // namespace yomiban::fuzz
