#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace yomiban {

std::string asciiDigits(std::string_view text)
{
    // ０ is U+FF10, EF BC 90 in UTF-8; ９ is EF BC 99.
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBC' &&
            static_cast<unsigned char>(text[i + 2]) >= 0x90 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x99) {
            result += static_cast<char>('0' + (static_cast<unsigned char>(text[i + 2]) - 0x90));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> parseDecimal(std::string_view text)
{
    const std::string ascii = asciiDigits(text);
    std::size_t i = 0;
    while (i < ascii.size() && isDigit(ascii[i]))
        ++i;
    if (i == 0)
        return std::nullopt;
    if (i < ascii.size() && ascii[i] == '.') {
        ++i;
        while (i < ascii.size() && isDigit(ascii[i]))
            ++i;
    }
    if (i != ascii.size())
        return std::nullopt;

    // Read in the classic locale, whatever the user's ("." is the point):
    // std::from_chars would do, but emscripten's libc++ reads no floating
    // point with it. A number too large for a double fails, and so does one
    // too small for it that is not zero.
    std::istringstream stream(ascii);
    stream.imbue(std::locale::classic());
    double value = 0;
    if (!(stream >> value) || (value == 0 && ascii.find_first_of("123456789") != std::string::npos))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text)
{
    const std::string ascii = asciiDigits(text);
    const std::size_t digitsStart = (!ascii.empty() && ascii.front() == '-') ? 1 : 0;
    if (digitsStart == ascii.size())
        return std::nullopt;
    for (std::size_t i = digitsStart; i < ascii.size(); ++i) {
        if (!isDigit(ascii[i]))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::int64_t roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

} // namespace yomiban
