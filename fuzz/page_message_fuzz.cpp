// The hall server's reading of a page's message, on any bytes: a message is
// one of the protocol's, within its limits, or nothing.

#include "fuzz/fuzz_support.h"
#include "server/protocol/page_message.h"

#include <cmath>
#include <cstdint>
#include <variant>

using namespace yomiban;
using yomiban::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto message = hall::parsePageMessage(text);
    if (!message)
        return 0;
    require(text.size() <= hall::maxPageMessageBytes, "a message over the limit was read");
    if (const auto* time = std::get_if<hall::TimeRequest>(&*message))
        require(std::isfinite(time->clientMs) && time->clientMs >= 0, "a time that is no time");
    if (const auto* pair = std::get_if<hall::PairRequest>(&*message)) {
        require(pair->code.size() == 6, "a pairing code that is not six digits");
        for (const char c : pair->deviceName)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                    "a device name with a control character");
    }
    if (const auto* resume = std::get_if<hall::ResumeRequest>(&*message))
        require(resume->token.size() == 64, "a token of the wrong length");
    return 0;
}
