// The hall server's reading of a request head and its routes, on any bytes.
// A head is read or refused, never half-read; a route that serves a picture
// names a frame the program's own path guard accepts, and that frame's
// picture address leads back to it.

#include "core/frames.h"
#include "core/utf8.h"
#include "fuzz/fuzz_support.h"
#include "server/protocol/http_request.h"
#include "server/protocol/origin_check.h"
#include "server/protocol/routes.h"

#include <cstdint>
#include <string>

using namespace yomiban;
using yomiban::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const hall::HeadParse head = hall::parseRequestHead(bytes);
    switch (head.state) {
    case hall::HeadParse::State::Incomplete:
        require(bytes.size() <= hall::maxHeadBytes, "a head over the limit is waited for");
        require(bytes.find("\r\n\r\n") == std::string_view::npos, "a whole head is not read");
        return 0;
    case hall::HeadParse::State::Failed:
        require(head.status == 400 || head.status == 431, "a refusal of an unknown kind");
        return 0;
    case hall::HeadParse::State::Complete:
        break;
    }
    require(!head.request.target.empty() && head.request.target.front() == '/',
            "a target that is no path");
    if (head.request.host) {
        if (const auto host = hall::hostOf(*head.request.host))
            require(!host->empty() && host->find_first_of("[]/@ ") == std::string::npos,
                    "a host with more than a name or an address in it");
    }
    // A request from a browser is only served when its host is our own.
    if (head.request.host &&
        hall::isOwnPageRequest(head.request, [](std::string_view) { return false; }))
        require(false, "a browser's request served for a host that is not ours");
    const hall::Route route = hall::routeFor(head.request);
    require(route.status == 200 || route.status == 404 || route.status == 405,
            "a route of an unknown kind");
    if (route.status == 200 && route.resource == hall::Resource::Picture) {
        require(isValidUtf8(route.frameName) && isSafeFrameName(route.frameName),
                "a picture served for a name the path guard refuses");
        // Every name the page can be sent an address for, that is.
        if (const auto path = hall::picturePathFor(route.frameName)) {
            hall::HttpRequest request;
            request.method = "GET";
            request.target = *path;
            const hall::Route back = hall::routeFor(request);
            require(back.status == 200 && back.frameName == route.frameName,
                    "a picture's address does not lead back to its frame");
        }
    }
    return 0;
}
