#pragma once

#include "server/protocol/http_request.h"

#include <optional>
#include <string>

namespace yomiban::hall {

// What the hall server serves: the page, its script and style, the video that
// keeps a phone awake, the pictures by frame name, and the WebSocket.
enum class Resource
{
    Page,
    Script,
    ScreenScript,
    Style,
    KeepAwakeVideo,
    Picture,
    WebSocket,
};

struct Route
{
    // 200 when `resource` is to be served; else 404 or 405.
    int status = 404;
    Resource resource = Resource::Page;
    // The frame whose picture is asked for (Resource::Picture), UTF-8.
    std::string frameName;
};

// Where a request goes. Only the fixed routes and pictures by a frame name
// that the program's own picture path guard accepts are served: never a path
// from the request. A query is ignored.
Route routeFor(const HttpRequest& request);

// The path of a frame's picture, as the page asks for it; nothing for a name
// too long to be asked for (no mora is).
std::optional<std::string> picturePathFor(std::string_view frameName);

} // namespace yomiban::hall
