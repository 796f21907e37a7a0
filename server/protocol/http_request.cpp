#include "server/protocol/http_request.h"

#include <algorithm>
#include <cctype>

namespace yomiban::hall {

namespace {

HeadParse failed(int status)
{
    HeadParse parse;
    parse.state = HeadParse::State::Failed;
    parse.status = status;
    return parse;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value lists `token`, in any case.
bool listsToken(std::string_view value, std::string_view token)
{
    const std::string all = lowered(value);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t comma = std::min(all.find(',', start), all.size());
        if (trimmed(std::string_view(all).substr(start, comma - start)) == token)
            return true;
        start = comma + 1;
    }
    return false;
}

bool isTokenChar(unsigned char c)
{
    return std::isalnum(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

HeadParse parseRequestHead(std::string_view bytes)
{
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return bytes.size() > maxHeadBytes ? failed(431) : HeadParse{};
    if (end + 4 > maxHeadBytes)
        return failed(431);
    const std::string_view head = bytes.substr(0, end);

    // The request line: METHOD SP TARGET SP HTTP/1.x
    const std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t firstSpace = line.find(' ');
    const std::size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace || firstSpace == 0)
        return failed(400);
    HeadParse parse;
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = line.substr(lastSpace + 1);
    if (!std::all_of(method.begin(), method.end(), [](unsigned char c) { return std::isupper(c); }))
        return failed(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return failed(400);
    if (target.empty() || target.front() != '/' ||
        std::any_of(target.begin(), target.end(),
                    [](unsigned char c) { return c <= ' ' || c == 0x7F; }))
        return failed(400);
    parse.request.method = std::string(method);
    parse.request.target = std::string(target);

    bool upgradeWebSocket = false;
    bool connectionUpgrade = false;
    std::size_t at = lineEnd;
    while (at < head.size()) {
        at += 2; // past the line end
        const std::size_t next = std::min(head.find("\r\n", at), head.size());
        const std::string_view field = head.substr(at, next - at);
        at = next;
        const std::size_t colon = field.find(':');
        // A folded line or a line without a name is no header.
        if (colon == std::string_view::npos || colon == 0 ||
            !std::all_of(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(colon),
                         isTokenChar))
            return failed(400);
        const std::string name = lowered(field.substr(0, colon));
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c == 0; }))
            return failed(400);
        if (name == "upgrade")
            upgradeWebSocket = listsToken(value, "websocket");
        else if (name == "connection")
            connectionUpgrade = listsToken(value, "upgrade");
        else if (name == "host" || name == "origin") {
            // Sent twice, it could mean one thing to a check and another to a browser.
            auto& header = name == "host" ? parse.request.host : parse.request.origin;
            if (header)
                return failed(400);
            header = std::string(value);
        }
    }
    parse.request.webSocketUpgrade = upgradeWebSocket && connectionUpgrade;
    parse.state = HeadParse::State::Complete;
    return parse;
}

} // namespace yomiban::hall
