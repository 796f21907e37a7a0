#include "fuzz/fuzz_support.h"

#include "core/frames.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

using NativeText = std::filesystem::path::string_type;

// Text as a path holds it: the UTF-8 itself, or on Windows UTF-16.
#ifdef _WIN32
NativeText nativeText(std::string_view utf8)
{
    return pathFromUtf8(utf8).native();
}
#else
std::string_view nativeText(std::string_view utf8)
{
    return utf8;
}
#endif

} // namespace

void requireSafePictures(const FrameList& frames)
{
    // Every frame's path is compared as text with <folder>/50/<name>.bmp; each
    // name is checked once more through the path's own parts. The buffers keep
    // their memory from input to input: paths are most of what the builders
    // allocate, and the fuzzers run at the speed of the allocator.
    static const std::filesystem::path pictures = programFolder() / pathFromUtf8(pictureFolderName);
    static const NativeText prefix = pictures.native() + std::filesystem::path::preferred_separator;
    static const NativeText suffix = pathFromUtf8(pictureSuffix).native();
    static NativeText expected;
    static std::vector<std::string> namesChecked;
    namesChecked.clear();
    for (const Frame& frame : frames.entries()) {
        if (!frame.picture) {
            require(!isSafeFrameName(frame.name), "a frame with a safe name has no picture");
            continue;
        }
        expected.assign(prefix).append(nativeText(frame.name)).append(suffix);
        require(frame.picture->native() == expected,
                "a picture path other than <folder>/50/<name>.bmp");
        require(frame.name.find('/') == std::string::npos, "a picture named with a separator");
        if (std::find(namesChecked.begin(), namesChecked.end(), frame.name) != namesChecked.end())
            continue;
        namesChecked.push_back(frame.name);
        const std::filesystem::path& path = *frame.picture;
        require(path.parent_path() == pictures, "a picture outside the picture folder");
        require(path.lexically_normal() == path, "a picture path that is not lexically normal");
        require(path.filename().native() == expected.substr(prefix.size()),
                "a picture not named after its frame");
        require(isValidUtf8(frame.name), "a picture named with bytes that are not UTF-8");
    }
}

} // namespace yomiban::fuzz
