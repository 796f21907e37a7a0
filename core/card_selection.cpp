#include "core/card_selection.h"

#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace yomiban {

namespace {

// What the range box takes for a dash, a comma and a space.
constexpr std::string_view dashes[] = {"－", "‐", "−", "–", "〜", "～"};
constexpr std::string_view commas[] = {"、", "，", "､"};
constexpr std::string_view spaces[] = {"　", "\t"};

// Copies into a new string rather than replacing in place: GCC 12 at -O3
// warns (-Wrestrict) on std::string::replace there, wrongly.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = 0; (at = text.find(from, start)) != std::string::npos;
         start = at + from.size()) {
        result.append(text, start, at - start);
        result.append(to);
    }
    result.append(text, start);
    text = std::move(result);
}

std::string asciiForm(std::string_view text)
{
    std::string ascii = asciiDigits(text);
    for (const std::string_view dash : dashes)
        replaceAll(ascii, dash, "-");
    for (const std::string_view comma : commas)
        replaceAll(ascii, comma, ",");
    for (const std::string_view space : spaces)
        replaceAll(ascii, space, " ");
    // "1 - 20" is one range.
    replaceAll(ascii, " -", "-");
    replaceAll(ascii, "- ", "-");
    return ascii;
}

std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> result;
    std::string item;
    for (const char c : text) {
        if (c == ',' || c == ' ') {
            if (!item.empty())
                result.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        result.push_back(std::move(item));
    return result;
}

// Digits only; a number too long for a deck stands for one beyond any deck.
std::optional<std::int64_t> wholeNumber(std::string_view digits)
{
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (digits.size() > 12)
        return INT64_MAX;
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::string quoted(const std::string& item)
{
    return "「" + item + "」";
}

} // namespace

ParsedNumbers parseCardNumbers(std::string_view text, std::int32_t deckSize)
{
    ParsedNumbers parsed;
    // A text with a part that cannot be read chooses nothing.
    const auto refused = [](std::string error) { return ParsedNumbers{{}, std::move(error)}; };
    const std::vector<std::string> parts = items(asciiForm(text));
    if (!parts.empty() && deckSize <= 0)
        return refused("札が読み込まれていません。");
    for (const std::string& part : parts) {
        const std::size_t dash = part.find('-');
        const auto first = wholeNumber(part.substr(0, dash));
        const auto last = dash == std::string::npos
                              ? first
                              : wholeNumber(std::string_view(part).substr(dash + 1));
        if (!first || !last)
            return refused(quoted(part) + "は札の番号でも範囲でもありません。");
        for (const std::int64_t number : {*first, *last}) {
            if (number < 1 || number > deckSize)
                return refused(quoted(part) + ": 札の番号は 1 から " + std::to_string(deckSize) +
                               " までです。");
        }
        if (*first > *last)
            return refused(quoted(part) + ": 範囲は小さい番号から書いて下さい。");
        for (auto number = static_cast<std::int32_t>(*first); number <= *last; ++number)
            parsed.numbers.push_back(number);
    }
    parsed.numbers = normalised(std::move(parsed.numbers));
    return parsed;
}

std::string describeCardNumbers(const CardNumbers& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t end = i;
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1)
            ++end;
        if (!text.empty())
            text += ", ";
        text += std::to_string(numbers[i]);
        if (end > i) {
            // Appended in two steps: GCC 12 at -O3 warns (-Wrestrict) on "-" + to_string.
            text += '-';
            text += std::to_string(numbers[end]);
        }
        i = end + 1;
    }
    return text;
}

CardNumbers numbersOfTens(int tens, std::int32_t deckSize)
{
    CardNumbers numbers;
    for (std::int32_t number = tens * 10 + 1; number <= std::min(tens * 10 + 10, deckSize);
         ++number)
        numbers.push_back(number);
    return numbers;
}

CardNumbers numbersEndingIn(int digit, std::int32_t deckSize)
{
    CardNumbers numbers;
    for (std::int32_t number = digit == 0 ? 10 : digit; number <= deckSize; number += 10)
        numbers.push_back(number);
    return numbers;
}

NumbersInDeck splitByDeck(const CardNumbers& numbers, std::int32_t deckSize)
{
    NumbersInDeck split;
    for (const std::int32_t number : numbers)
        (number >= 1 && number <= deckSize ? split.inDeck : split.beyond).push_back(number);
    return split;
}

CardNumbers normalised(CardNumbers numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace yomiban
