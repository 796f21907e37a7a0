#pragma once

#include <QSize>
#include <array>

namespace yomiban {

// The two layouts of the main window, for 800×600 and 1024×768 screens. Only the
// window's outer size, the picture box's size and the left edges of the
// right-hand column change; tops never do. All values in twips.
struct SizePreset
{
    struct Left
    {
        const char* control;
        int twips;
    };

    int windowWidth;
    int windowHeight;
    int imageHeight;
    int imageWidth;
    std::array<Left, 10> lefts;
};

extern const SizePreset preset800;
extern const SizePreset preset1024;

} // namespace yomiban
