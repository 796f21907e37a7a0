#include "core/speed.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace yomiban {

std::optional<int> acceptedSpeed(std::string_view typed)
{
    const auto speed = parseDecimal(typed);
    if (!speed)
        return std::nullopt;
    const double whole = std::floor(*speed);
    if (whole < minimumSpeed || whole > maximumSpeed)
        return std::nullopt;
    return static_cast<int>(whole);
}

int typedInterval(std::string_view typed, int slider)
{
    const auto speed = parseDecimal(typed);
    // 3000.7 is a speed of 3000, not an interval of 3001.
    if (speed && acceptedSpeed(typed))
        return static_cast<int>(std::min<std::int64_t>(roundHalfEven(*speed), maximumSpeed));
    return slider;
}

} // namespace yomiban
