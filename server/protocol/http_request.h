#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yomiban::hall {

// The largest request head the hall server reads; a longer one is refused
// with 431 before the rest of it is read.
inline constexpr std::size_t maxHeadBytes = 8 * 1024;
// The longest request target a route takes: no route is near this long.
inline constexpr std::size_t maxTargetBytes = 1024;

struct HttpRequest
{
    std::string method;
    // The target as sent: a path, perhaps with a query.
    std::string target;
    // Upgrade: websocket with Connection: upgrade.
    bool webSocketUpgrade = false;
    // The Host and Origin headers as sent, when sent.
    std::optional<std::string> host;
    std::optional<std::string> origin;
};

struct HeadParse
{
    enum class State
    {
        // The head is not all there yet.
        Incomplete,
        Complete,
        // The head can never be a request the server answers: `status` says why.
        Failed,
    };
    State state = State::Incomplete;
    HttpRequest request;
    int status = 0;
};

// Reads an HTTP/1.x request head (request line and header lines, up to the
// empty line) from the bytes received so far. Nothing after the head is read.
HeadParse parseRequestHead(std::string_view bytes);

} // namespace yomiban::hall
