#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yomiban {

// Replaces the full-width digits ０–９ by their ASCII forms and leaves the rest.
std::string asciiDigits(std::string_view text);

// Decimal digits with an optional fraction ("750", "500.7", "５００"); anything
// else, signs and exponents included, gives nothing.
std::optional<double> parseDecimal(std::string_view text);

// A whole number with an optional leading minus ("3", "-10", "２"), or nothing.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
std::int64_t roundHalfEven(double value);

} // namespace yomiban
