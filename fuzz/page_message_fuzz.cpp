// The hall server's reading of a page's message, on any bytes: a message is
// one of the protocol's, within its limits, or nothing; a device's name is
// plain text. And the share an address is counted under, from any text.

#include "core/utf8.h"
#include "fuzz/fuzz_support.h"
#include "server/protocol/address_group.h"
#include "server/protocol/page_message.h"

#include <cmath>
#include <cstdint>
#include <variant>

using namespace yomiban;
using yomiban::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string group = hall::addressGroup(text);
    require(hall::addressGroup(group) == group, "an address's share is not its own share");
    const auto message = hall::parsePageMessage(text);
    if (!message)
        return 0;
    require(text.size() <= hall::maxPageMessageBytes, "a message over the limit was read");
    if (const auto* time = std::get_if<hall::TimeRequest>(&*message))
        require(std::isfinite(time->clientMs) && time->clientMs >= 0, "a time that is no time");
    if (const auto* pair = std::get_if<hall::PairRequest>(&*message)) {
        require(pair->code.size() == 6, "a pairing code that is not six digits");
        const std::string& name = pair->deviceName;
        require(!name.empty() && isValidUtf8(name), "a device name that is no text");
        for (std::size_t at = 0; at < name.size();) {
            const std::size_t length = utf8CharLength(name, at);
            const char32_t c = codePointAt(name, at, length);
            require(c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0x202E && c != 0x2067 &&
                        c != 0x200F,
                    "a device name with a control or bidi character");
            at += length;
        }
    }
    if (const auto* resume = std::get_if<hall::ResumeRequest>(&*message))
        require(resume->token.size() == 64, "a token of the wrong length");
    return 0;
}
