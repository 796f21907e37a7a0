#pragma once

#include "ui/system/object_names.h"

#include <array>
#include <cstddef>

namespace yomiban {

// The main window's layout, in twips (1/1440 inch; 15 make a pixel at 96 dpi).
// This table is the one place its figures live: the window is built from it and
// the size presets apply it.

// The two size presets, for 800×600 and 1024×768 screens.
enum class SizePreset
{
    Screen800,
    Screen1024,
};
inline constexpr std::size_t sizePresetCount = 2;

// A control of the right-hand column, or the picture box: its top, width and
// height never change; its left edge depends on the preset.
struct ControlPlace
{
    const char* name;
    int top;
    int width;
    int height;
    std::array<int, sizePresetCount> left;
};

inline constexpr std::array<ControlPlace, 11> controlPlaces = {{
    // The picture box's size is the preset's (below).
    {objectName::pictureBox, 120, 0, 0, {120, 120}},
    {objectName::remainingLabel, 120, 375, 375, {7680, 10930}},
    {objectName::countBox, 120, 1695, 1050, {8040, 11290}},
    {objectName::speedLabel, 1440, 1935, 375, {7800, 11050}},
    {objectName::testButton, 1920, 855, 495, {7800, 11050}},
    {objectName::speedBox, 1920, 975, 525, {8760, 12010}},
    {objectName::speedSlider, 2520, 1935, 375, {7800, 11050}},
    {objectName::startButton, 3000, 1935, 1095, {7800, 11050}},
    {objectName::nextButton, 4200, 1935, 1095, {7800, 11050}},
    {objectName::shuffleButton, 5400, 1935, 1095, {7800, 11050}},
    {objectName::againButton, 6600, 1935, 1095, {7800, 11050}},
}};

// What else a preset sets: the window's outer size (frame, title bar and menu
// bar included) and the picture box's size.
struct PresetSize
{
    int windowWidth;
    int windowHeight;
    int imageWidth;
    int imageHeight;
};

inline constexpr std::array<PresetSize, sizePresetCount> presetSizes = {{
    {9945, 8610, 7545, 7680},
    {13250, 11025, 10825, 10095},
}};

// The client area below the menu bar when the window opens, and the rule under
// the menu bar.
inline constexpr int clientWidth = 9825;
inline constexpr int clientHeight = 7920;
inline constexpr int ruleWidth = 9840;

constexpr std::size_t presetIndex(SizePreset preset)
{
    return static_cast<std::size_t>(preset);
}

} // namespace yomiban
