#include "server/protocol/origin_check.h"

#include <algorithm>
#include <cctype>

namespace yomiban::hall {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isPort(std::string_view text)
{
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

std::optional<std::string> hostOf(std::string_view hostHeader)
{
    std::string_view host = hostHeader;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1))))
            return std::nullopt;
        host = host.substr(1, close - 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        if (!isPort(host.substr(colon + 1)))
            return std::nullopt;
        host = host.substr(0, colon);
    }
    if (host.empty() || std::any_of(host.begin(), host.end(), [](unsigned char c) {
            return !(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '%' || c == '_');
        }))
        return std::nullopt;
    // "localhost." is "localhost".
    if (host.size() > 1 && host.back() == '.')
        host.remove_suffix(1);
    return lowered(host);
}

bool isOwnPageRequest(const HttpRequest& request,
                      const std::function<bool(std::string_view host)>& isOwnHost)
{
    if (request.host) {
        const auto host = hostOf(*request.host);
        if (!host || !isOwnHost(*host))
            return false;
    }
    if (request.webSocketUpgrade && request.origin) {
        // The page's own origin: the scheme it is served with and the host
        // and port the browser asked for.
        if (!request.host || lowered(*request.origin) != "http://" + lowered(*request.host))
            return false;
    }
    return true;
}

} // namespace yomiban::hall
