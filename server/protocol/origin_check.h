#pragma once

#include "server/protocol/http_request.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yomiban::hall {

// The host of a Host header, lower case, without its port or an IPv6
// address's brackets; nothing for a header that is no host.
std::optional<std::string> hostOf(std::string_view hostHeader);

// Whether a request may be served: only the program's own page talks to the
// server. A browser always sends Host, and Origin with a WebSocket's upgrade;
// a page of another site (or a name rebound to this machine's address) cannot
// make it send ours. So a request whose Host is not one of this machine's
// names is refused, and so is an upgrade whose Origin is not the page's own
// (http:// and the same Host). A request without them is no browser's, and
// could send anything it liked: it is served.
bool isOwnPageRequest(const HttpRequest& request,
                      const std::function<bool(std::string_view host)>& isOwnHost);

} // namespace yomiban::hall
