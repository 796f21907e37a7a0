// What the hall server reads from the network: request heads, routes and the
// pages' messages, each a table of what comes in and what it becomes.

#include "server/protocol/address_group.h"
#include "server/protocol/command_sequence.h"
#include "server/protocol/http_request.h"
#include "server/protocol/message_budget.h"
#include "server/protocol/origin_check.h"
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

HttpRequest get(const std::string& target, bool upgrade = false, const std::string& method = "GET")
{
    HttpRequest request;
    request.method = method;
    request.target = target;
    request.webSocketUpgrade = upgrade;
    return request;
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

TEST(OriginCheck, OnlyTheProgramsOwnPageIsServed)
{
    const auto own = [](std::string_view host) {
        return host == "localhost" || host == "192.168.1.20" || host == "fe80::1";
    };
    const auto parsed = [](const std::string& headers, bool upgrade) {
        std::string line = upgrade ? "GET /ws HTTP/1.1" : "GET / HTTP/1.1";
        if (upgrade)
            line += "\r\nUpgrade: websocket\r\nConnection: Upgrade";
        return parseRequestHead(line + "\r\n" + headers + "\r\n").request;
    };
    const struct
    {
        const char* name;
        std::string headers;
        bool upgrade;
        bool served;
    } cases[] = {
        {"this machine's address", "Host: 192.168.1.20:8360\r\n", false, true},
        {"localhost, any case, a dot at the end", "Host: LocalHost.:8360\r\n", false, true},
        {"an IPv6 address", "Host: [fe80::1]:8360\r\n", false, true},
        {"no Host: no browser", "", false, true},
        {"a rebound name", "Host: evil.example:8360\r\n", false, false},
        {"another address", "Host: 192.168.1.21:8360\r\n", false, false},
        {"a broken port", "Host: 192.168.1.20:80x\r\n", false, false},
        {"the page's own WebSocket",
         "Host: 192.168.1.20:8360\r\nOrigin: http://192.168.1.20:8360\r\n", true, true},
        {"a WebSocket with no Origin: no browser", "Host: 192.168.1.20:8360\r\n", true, true},
        {"another site's page", "Host: 192.168.1.20:8360\r\nOrigin: http://evil.example\r\n", true,
         false},
        {"a sandboxed page", "Host: 192.168.1.20:8360\r\nOrigin: null\r\n", true, false},
        {"another port of this machine",
         "Host: 192.168.1.20:8360\r\nOrigin: http://192.168.1.20:8080\r\n", true, false},
        {"https", "Host: 192.168.1.20:8360\r\nOrigin: https://192.168.1.20:8360\r\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isOwnPageRequest(parsed(c.headers, c.upgrade), own), c.served);
    }
}

TEST(AddressGroup, IPv4IsItselfAndIPv6CountsByItsNetwork)
{
    const struct
    {
        const char* address;
        const char* group;
    } cases[] = {
        {"10.0.0.5", "10.0.0.5"},
        {"2001:db8:0:1::5", "2001:db8:0:1::/64"},
        {"2001:0DB8:0000:0001:abcd:ef01:2345:6789", "2001:db8:0:1::/64"},
        {"fe80::1%wlan0", "fe80:0:0:0::/64"},
        {"::1", "0:0:0:0::/64"},
        {"::", "0:0:0:0::/64"},
        {"1:2:3:4:5:6:7:8", "1:2:3:4::/64"},
        {"1::8", "1:0:0:0::/64"},
        {"::ffff:10.0.0.2", "10.0.0.2"},
        {"::ffff:a00:2", "10.0.0.2"},
        {"64:ff9b::10.0.0.2", "64:ff9b:0:0::/64"},
        // Not addresses: left as they are.
        {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8:9"},
        {"1::2::3", "1::2::3"},
        {"12345::", "12345::"},
        {"g::1", "g::1"},
        {":1:2:3:4:5:6:7", ":1:2:3:4:5:6:7"},
        {"localhost", "localhost"},
    };
    for (const auto& [address, group] : cases)
        EXPECT_EQ(addressGroup(address), group) << address;
}

TEST(CommandSequence, EachPressRunsOnceAndInOrder)
{
    CommandSequence connection;
    const struct
    {
        std::uint64_t sequence;
        bool runs;
    } presses[] = {{1, true}, {1, false}, {3, true}, {2, false}, {0, false}, {4, true}};
    for (const auto& [sequence, runs] : presses)
        EXPECT_EQ(connection.accept(sequence), runs) << sequence;
    // A new connection counts from the start, whatever another one sent.
    CommandSequence forged;
    EXPECT_TRUE(forged.accept(999'999'999'999'999));
    CommandSequence next;
    EXPECT_TRUE(next.accept(1));
}

TEST(MessageBudget, ABurstThenASteadyRate)
{
    MessageBudget budget;
    // A page's start: five clock requests, then one every three seconds, for an hour.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(budget.take(i * 100));
    for (std::int64_t at = 3000; at < 3'600'000; at += 3000)
        ASSERT_TRUE(budget.take(at));
    // As fast as it can: the burst, and then no more.
    int taken = 0;
    while (budget.take(3'600'000))
        ++taken;
    EXPECT_EQ(taken, static_cast<int>(MessageBudget::burst));
    EXPECT_TRUE(budget.take(3'600'000 + 1000));
}

TEST(Routes, OnlyThePageAndPicturesByFrameNameAreServed)
{
    // Appended, not "/" + a string: GCC 12 at -O3 misreads that as an overlapping copy.
    std::string longTarget = "/";
    longTarget.append(2000, 'a');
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
        {"/screen.js", 200, Resource::ScreenScript, ""},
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
        {longTarget, 404, Resource::Page, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Route route = routeFor(get(c.target));
        EXPECT_EQ(route.status, c.status);
        if (route.status == 200) {
            EXPECT_EQ(route.resource, c.resource);
            EXPECT_EQ(route.frameName, c.frame);
        }
    }
    EXPECT_EQ(routeFor(get("/", false, "POST")).status, 405);
    EXPECT_EQ(routeFor(get("/", false, "HEAD")).status, 405);
    EXPECT_EQ(routeFor(get("/ws", true)).resource, Resource::WebSocket);
}

TEST(Routes, APictureAddressLeadsBackToItsFrame)
{
    for (const std::string name : {"あ", "きゃ", "、", "題", "A-b_9"}) {
        const Route route = routeFor(get(*picturePathFor(name)));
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
    // A device's name is plain text: no control characters, nothing that
    // turns the direction of the text around it.
    const struct
    {
        std::string sent;
        std::string name;
    } names[] = {
        {"a\x01"
         "b\x7F",
         "ab"},
        {"\u202Eenohp\u202C", "enohp"},
        {"\u2066x\u2069\u200F\u061C", "x"},
        {"\xC2\x85tab\xC2\x9F", "tab"}, // C1 controls
        {" \u200E ", "端末"},
        {"日本語 ok", "日本語 ok"},
    };
    for (const auto& [sent, name] : names)
        EXPECT_EQ(std::get<PairRequest>(*parsePageMessage("pair 012345 " + sent)).deviceName, name)
            << sent;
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
