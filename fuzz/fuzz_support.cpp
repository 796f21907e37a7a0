#include "fuzz/fuzz_support.h"

#include "core/frames.h"
#include "core/utf8.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace yomiban::fuzz {

void fail(std::string_view what)
{
    std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::uint8_t InputBytes::byte()
{
    const std::string_view piece = take(1);
    return piece.empty() ? 0 : static_cast<std::uint8_t>(piece.front());
}

std::uint16_t InputBytes::uint16()
{
    const auto low = byte();
    const auto high = byte();
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::int32_t InputBytes::int32()
{
    const auto low = uint16();
    const auto high = uint16();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) |
                                     (static_cast<std::uint32_t>(high) << 16));
}

std::string_view InputBytes::take(std::size_t count)
{
    const std::string_view piece = m_text.substr(0, count);
    m_text.remove_prefix(piece.size());
    return piece;
}

const std::filesystem::path& programFolder()
{
    static const std::filesystem::path folder = "/opt/yomiban";
    return folder;
}

void requireSafePictures(const FrameList& frames)
{
    const std::filesystem::path pictures = programFolder() / pathFromUtf8(pictureFolderName);
    for (const Frame& frame : frames.entries()) {
        if (!frame.picture) {
            require(!isSafeFrameName(frame.name), "a frame with a safe name has no picture");
            continue;
        }
        const std::filesystem::path& path = *frame.picture;
        require(path.parent_path() == pictures, "a picture outside the picture folder");
        require(path.lexically_normal() == path, "a picture path that is not lexically normal");
        std::string fileName = frame.name;
        fileName += pictureSuffix;
        require(path.filename() == pathFromUtf8(fileName), "a picture not named after its frame");
        require(isValidUtf8(frame.name), "a picture named with bytes that are not UTF-8");
    }
}

} // namespace yomiban::fuzz
