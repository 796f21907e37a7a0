#pragma once

#include "core/command.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace yomiban::hall {

// The longest message a page may send; a longer one closes its connection.
inline constexpr std::size_t maxPageMessageBytes = 4 * 1024;

// What a page sends, one message a WebSocket text frame, words separated by
// single spaces:
//   time T                the page's clock (ms) for the clock estimate
//   pair CODE NAME…       a pairing code and the device's name
//   resume TOKEN          the pairing of an earlier connection, from its token
//   command SEQ WHAT      a controller's button: next, again, pause or blank
struct TimeRequest
{
    double clientMs = 0;
};

struct PairRequest
{
    std::string code;
    std::string deviceName;
};

struct ResumeRequest
{
    std::string token;
};

using yomiban::ControllerButton;

struct CommandRequest
{
    std::uint64_t sequence = 0;
    ControllerButton button = ControllerButton::Next;
};

using PageMessage = std::variant<TimeRequest, PairRequest, ResumeRequest, CommandRequest>;

// Nothing for anything that is not one of the messages above.
std::optional<PageMessage> parsePageMessage(std::string_view text);

} // namespace yomiban::hall
