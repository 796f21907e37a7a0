#include "server/protocol/page_message.h"

#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace yomiban::hall {

namespace {

constexpr std::size_t pairingCodeDigits = 6;
constexpr std::size_t longestDeviceName = 64;
constexpr std::size_t tokenHexDigits = 64;

std::string_view nextWord(std::string_view& text)
{
    const std::size_t space = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(std::min(space + 1, text.size()));
    return word;
}

bool allOf(std::string_view text, bool (*accept)(char))
{
    return !text.empty() && std::all_of(text.begin(), text.end(), accept);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

// Control characters (C0, DEL, C1) and the marks that turn the direction of
// text: a device's name shown in the dialog is what it says, nothing more.
bool isControlOrBidi(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// `text` (valid UTF-8) without those characters and without spaces at its ends.
std::string plainText(std::string_view text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharLength(text, at);
        if (!isControlOrBidi(codePointAt(text, at, length)))
            plain.append(text.substr(at, length));
        at += length;
    }
    const std::size_t first = plain.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return plain.substr(first, plain.find_last_not_of(' ') - first + 1);
}

std::optional<double> number(std::string_view text)
{
    // Digits with at most one point: no sign, no exponent, no "inf".
    if (text.empty() || text.size() > 24 || text.front() == '.' ||
        std::count(text.begin(), text.end(), '.') > 1 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; }))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PageMessage> parsePageMessage(std::string_view text)
{
    if (text.size() > maxPageMessageBytes || !isValidUtf8(text))
        return std::nullopt;
    const std::string_view verb = nextWord(text);
    if (verb == "time") {
        const auto clientMs = number(text);
        if (!clientMs)
            return std::nullopt;
        return TimeRequest{*clientMs};
    }
    if (verb == "pair") {
        const std::string_view code = nextWord(text);
        if (code.size() != pairingCodeDigits || !allOf(code, isDigit))
            return std::nullopt;
        // The device's name, as the browser tells it: short, and kept as
        // plain text.
        if (text.size() > longestDeviceName * 4)
            return std::nullopt;
        std::string name = plainText(text);
        if (name.empty())
            name = "端末";
        return PairRequest{std::string(code), std::move(name)};
    }
    if (verb == "resume") {
        if (text.size() != tokenHexDigits || !allOf(text, isHexDigit))
            return std::nullopt;
        return ResumeRequest{std::string(text)};
    }
    if (verb == "command") {
        const std::string_view sequence = nextWord(text);
        if (!allOf(sequence, isDigit) || sequence.size() > 15)
            return std::nullopt;
        std::uint64_t value = 0;
        std::from_chars(sequence.data(), sequence.data() + sequence.size(), value);
        static constexpr std::pair<std::string_view, ControllerButton> buttons[] = {
            {"next", ControllerButton::Next},
            {"again", ControllerButton::Again},
            {"pause", ControllerButton::Pause},
            {"blank", ControllerButton::Blank},
        };
        for (const auto& [name, button] : buttons) {
            if (text == name)
                return CommandRequest{value, button};
        }
    }
    return std::nullopt;
}

} // namespace yomiban::hall
