// What the hall server reads from the network: request heads, routes and the
// pages' messages, each a table of what comes in and what it becomes.

#include "server/protocol/http_request.h"
#include "server/protocol/page_message.h"
#include "server/protocol/routes.h"

#include <gtest/gtest.h>
#include <string>

using namespace yomiban::hall;

namespace {

std::string request(const std::string& line, const std::string& headers = "Host: x\r\n")
{
    return line + "\r\n" + headers + "\r\n";
}

} // namespace

TEST(HttpRequest, HeadsAreReadOrRefused)
{
    const struct
    {
        const char* name;
        std::string bytes;
        HeadParse::State state;
        int status;
    } cases[] = {
        {"a page", request("GET / HTTP/1.1"), HeadParse::State::Complete, 0},
        {"HTTP/1.0", request("GET /page.js HTTP/1.0"), HeadParse::State::Complete, 0},
        {"not all there", "GET / HTTP/1.1\r\nHost: x\r\n", HeadParse::State::Incomplete, 0},
        {"nothing yet", "", HeadParse::State::Incomplete, 0},
        {"headers over 8 KiB", request("GET / HTTP/1.1", "X: " + std::string(9000, 'a') + "\r\n"),
         HeadParse::State::Failed, 431},
        {"8 KiB and no end", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'),
         HeadParse::State::Failed, 431},
        {"no version", request("GET /"), HeadParse::State::Failed, 400},
        {"HTTP/2", request("GET / HTTP/2"), HeadParse::State::Failed, 400},
        {"lower-case method", request("get / HTTP/1.1"), HeadParse::State::Failed, 400},
        {"absolute target", request("GET http://x/ HTTP/1.1"), HeadParse::State::Failed, 400},
        {"folded header", request("GET / HTTP/1.1", "X: a\r\n b\r\n"), HeadParse::State::Failed,
         400},
        {"header without a name", request("GET / HTTP/1.1", ": a\r\n"), HeadParse::State::Failed,
         400},
        {"a control character in the target", request("GET /\x01 HTTP/1.1"),
         HeadParse::State::Failed, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeadParse parse = parseRequestHead(c.bytes);
        EXPECT_EQ(parse.state, c.state);
        EXPECT_EQ(parse.status, c.status);
    }
}

TEST(HttpRequest, AWebSocketUpgradeNeedsBothHeaders)
{
    const auto upgrade = [](const std::string& headers) {
        return parseRequestHead(request("GET /ws HTTP/1.1", headers)).request.webSocketUpgrade;
    };
    EXPECT_TRUE(upgrade("Upgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"));
    EXPECT_TRUE(upgrade("upgrade: WebSocket\r\nconnection: upgrade\r\n"));
    EXPECT_FALSE(upgrade("Upgrade: websocket\r\n"));
    EXPECT_FALSE(upgrade("Connection: Upgrade\r\n"));
    EXPECT_FALSE(upgrade("Upgrade: h2c\r\nConnection: Upgrade\r\n"));
}

TEST(Routes, OnlyThePageAndPicturesByFrameNameAreServed)
{
    const struct
    {
        std::string target;
        int status;
        Resource resource;
        std::string frame;
    } cases[] = {
        {"/", 200, Resource::Page, ""},
        {"/?from=qr", 200, Resource::Page, ""},
        {"/page.js", 200, Resource::Script, ""},
        {"/page.css", 200, Resource::Style, ""},
        {"/awake.webm", 200, Resource::KeepAwakeVideo, ""},
        {"/frame/%E3%81%82.png", 200, Resource::Picture, "あ"},
        {"/frame/%e3%81%8d%e3%82%83.png", 200, Resource::Picture, "きゃ"},
        {"/frame/..%2F..%2Fetc%2Fpasswd.png", 404, Resource::Page, ""},
        {"/frame/%2E%2E.png", 200, Resource::Picture, ".."},
        {"/frame/a%00b.png", 404, Resource::Page, ""},
        {"/frame/%E3%81.png", 404, Resource::Page, ""},
        {"/frame/%zz.png", 404, Resource::Page, ""},
        {"/frame/%E3%81%8", 404, Resource::Page, ""},
        {"/frame/.png", 404, Resource::Page, ""},
        {"/frame/a\\b.png", 404, Resource::Page, ""},
        {"/../yomiban", 404, Resource::Page, ""},
        {"/page.js/", 404, Resource::Page, ""},
        {"/50/%E3%81%82.bmp", 404, Resource::Page, ""},
        {"/ws", 404, Resource::Page, ""},
        {"/" + std::string(2000, 'a'), 404, Resource::Page, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Route route = routeFor({"GET", c.target, false});
        EXPECT_EQ(route.status, c.status);
        if (route.status == 200) {
            EXPECT_EQ(route.resource, c.resource);
            EXPECT_EQ(route.frameName, c.frame);
        }
    }
    EXPECT_EQ(routeFor({"POST", "/", false}).status, 405);
    EXPECT_EQ(routeFor({"HEAD", "/", false}).status, 405);
    EXPECT_EQ(routeFor({"GET", "/ws", true}).resource, Resource::WebSocket);
}

TEST(Routes, APictureAddressLeadsBackToItsFrame)
{
    for (const std::string name : {"あ", "きゃ", "、", "題", "A-b_9"}) {
        const Route route = routeFor({"GET", *picturePathFor(name), false});
        EXPECT_EQ(route.status, 200) << name;
        EXPECT_EQ(route.frameName, name);
    }
    EXPECT_FALSE(picturePathFor(std::string(400, '>')));
}

TEST(PageMessage, OnlyTheProtocolIsUnderstood)
{
    EXPECT_EQ(std::get<TimeRequest>(*parsePageMessage("time 1234.5")).clientMs, 1234.5);
    const auto pair = std::get<PairRequest>(*parsePageMessage("pair 012345 iPhone の Safari"));
    EXPECT_EQ(pair.code, "012345");
    EXPECT_EQ(pair.deviceName, "iPhone の Safari");
    EXPECT_EQ(std::get<ResumeRequest>(*parsePageMessage("resume " + std::string(64, 'a'))).token,
              std::string(64, 'a'));
    const auto command = std::get<CommandRequest>(*parsePageMessage("command 17 again"));
    EXPECT_EQ(command.sequence, 17u);
    EXPECT_EQ(command.button, ControllerButton::Again);

    for (const std::string& bad :
         std::initializer_list<std::string>{"",
                                            "time",
                                            "time -1",
                                            "time 1e9",
                                            "time inf",
                                            "time nan",
                                            "time 1.2.3",
                                            "time .5",
                                            "TIME 1",
                                            "time  1",
                                            "pair 12345 x",
                                            "pair 1234567 x",
                                            "pair abcdef x",
                                            "pair 123456 a\x01",
                                            "resume abc",
                                            "resume " + std::string(64, 'A'),
                                            "command 1 jump",
                                            "command -1 next",
                                            "command 1234567890123456 next",
                                            "command 1",
                                            "hello",
                                            std::string("time 1\0", 7),
                                            "time " + std::string(5000, '1'),
                                            "\xFF\xFE"}) {
        EXPECT_FALSE(parsePageMessage(bad)) << bad;
    }
}
