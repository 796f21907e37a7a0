#pragma once

#include <optional>
#include <string_view>

namespace yomiban {

// The reading speed: how long each frame stays, in milliseconds.
inline constexpr int defaultSpeed = 500;
inline constexpr int minimumSpeed = 1;
inline constexpr int maximumSpeed = 3000;

// The speed Start and Test accept from the speed box: a number whose whole
// part is a speed ("750", "500.7", "５００"); nothing for anything else.
std::optional<int> acceptedSpeed(std::string_view typed);

// The timer interval for the typed text: the typed speed rounded (halves to
// even, at most the slowest speed), or `slider` when the text is no speed.
int typedInterval(std::string_view typed, int slider);

} // namespace yomiban
