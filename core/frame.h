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
    // How long the frame stays on screen in milliseconds; 0 means one interval
    // at the reading speed. The competitive reading holds the last sound of a
    // lower verse (余韻) and the pause before an upper verse (間).
    int hold = 0;
    // The card is certain from this frame on: its 決まり字 has been read. With
    // the practice mark on, every frame from there to the card's end carries
    // it and the views draw a thin bar under the picture.
    bool certainMark = false;

    bool isEmpty() const { return name.empty() && !picture; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

} // namespace yomiban
