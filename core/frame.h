#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace yomiban {

// One picture of a card's sequence. `picture` is the bitmap to show; a frame
// without one (its name could reach outside the picture folder, or the frame
// list has no frame there) is drawn as its name, or clears the box when the
// name is empty too. Only frames/picturePath() makes a picture path, so every
// picture lies directly in the picture folder.
struct Frame
{
    std::string name;
    std::optional<std::filesystem::path> picture;

    bool isEmpty() const { return name.empty() && !picture; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

} // namespace yomiban
