#include "server/protocol/routes.h"

#include "core/frames.h"
#include "core/utf8.h"

#include <optional>

namespace yomiban::hall {

namespace {

constexpr std::string_view picturePrefix = "/frame/";
constexpr std::string_view pictureSuffix = ".png";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding; nothing for a broken escape or a decoded NUL.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (decoded.find('\0') != std::string::npos)
        return std::nullopt;
    return decoded;
}

Route serve(Resource resource, std::string frameName = {})
{
    return {200, resource, std::move(frameName)};
}

Route refuse(int status)
{
    return {status, Resource::Page, {}};
}

} // namespace

Route routeFor(const HttpRequest& request)
{
    if (request.method != "GET")
        return refuse(405);
    std::string_view path = request.target;
    if (path.size() > maxTargetBytes)
        return refuse(404);
    path = path.substr(0, path.find('?'));
    if (path == "/" || path == "/index.html")
        return serve(Resource::Page);
    if (path == "/page.js")
        return serve(Resource::Script);
    if (path == "/screen.js")
        return serve(Resource::ScreenScript);
    if (path == "/page.css")
        return serve(Resource::Style);
    if (path == "/awake.webm")
        return serve(Resource::KeepAwakeVideo);
    if (path == "/ws")
        return request.webSocketUpgrade ? serve(Resource::WebSocket) : refuse(404);
    if (path.starts_with(picturePrefix) && path.ends_with(pictureSuffix) &&
        path.size() > picturePrefix.size() + pictureSuffix.size()) {
        const auto name = percentDecoded(path.substr(
            picturePrefix.size(), path.size() - picturePrefix.size() - pictureSuffix.size()));
        // The name becomes a file name only as the program's own frames do.
        if (name && isValidUtf8(*name) && isSafeFrameName(*name))
            return serve(Resource::Picture, *name);
    }
    return refuse(404);
}

std::optional<std::string> picturePathFor(std::string_view frameName)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string path(picturePrefix);
    for (const char c : frameName) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_') {
            path += c;
        } else {
            path += '%';
            path += digits[byte >> 4];
            path += digits[byte & 0x0F];
        }
    }
    path += pictureSuffix;
    if (path.size() > maxTargetBytes)
        return std::nullopt;
    return path;
}

} // namespace yomiban::hall
