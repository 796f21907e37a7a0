#include "server/protocol/pairing.h"

#include "server/protocol/address_group.h"

#include <algorithm>

namespace yomiban::hall {

bool equalInConstantTime(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

Pairing::Pairing(RandomSource random) : m_random(std::move(random)) {}

const std::string& Pairing::newCode(Milliseconds nowMs)
{
    // Six digits, evenly: a random number below the largest multiple of a
    // million that 32 bits hold.
    constexpr std::uint32_t range = 1'000'000;
    constexpr std::uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    std::uint32_t value = 0;
    do {
        std::array<std::uint8_t, 4> bytes{};
        m_random(bytes.data(), bytes.size());
        value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 |
                static_cast<std::uint32_t>(bytes[3]) << 24;
    } while (value >= limit);
    std::string code = std::to_string(value % range);
    m_code = std::string(6 - code.size(), '0') + code;
    m_codeMadeAtMs = nowMs;
    m_codeUsed = false;
    m_wrongTries = 0;
    m_lockouts.clear();
    return m_code;
}

std::optional<std::string> Pairing::code(Milliseconds nowMs) const
{
    if (m_codeUsed || m_wrongTries >= wrongTriesPerCode || nowMs - m_codeMadeAtMs >= codeLifetimeMs)
        return std::nullopt;
    return m_code;
}

Pairing::Attempt Pairing::pair(const std::string& address, const std::string& code,
                               const std::string& deviceName, Milliseconds nowMs)
{
    // Addresses whose minute is over are forgotten, so that the map stays small
    // whatever the number of addresses that tried.
    if (m_lockouts.size() > 1024)
        std::erase_if(m_lockouts,
                      [nowMs](const auto& entry) { return entry.second.lockedUntilMs <= nowMs; });
    Lockout& lockout = m_lockouts[addressGroup(address)];
    if (nowMs < lockout.lockedUntilMs) {
        // Every try while locked out starts the minute again.
        lockout.lockedUntilMs = nowMs + lockoutMs;
        return {Outcome::LockedOut, {}, 0, lockoutMs};
    }
    const auto valid = this->code(nowMs);
    if (valid && equalInConstantTime(code, *valid)) {
        m_codeUsed = true;
        lockout = {};
        std::vector<std::uint8_t> bytes(tokenBytes);
        m_random(bytes.data(), bytes.size());
        static constexpr char digits[] = "0123456789abcdef";
        std::string token;
        for (const std::uint8_t byte : bytes) {
            token += digits[byte >> 4];
            token += digits[byte & 0x0F];
        }
        m_controllers.push_back({token, deviceName, address, nowMs});
        return {Outcome::Paired, token, 0, 0};
    }
    if (valid)
        ++m_wrongTries;
    if (++lockout.wrongTries >= triesBeforeLockout) {
        lockout.wrongTries = 0;
        lockout.lockedUntilMs = nowMs + lockoutMs;
        return {Outcome::LockedOut, {}, 0, lockoutMs};
    }
    return {Outcome::WrongCode, {}, triesBeforeLockout - lockout.wrongTries, 0};
}

std::optional<Pairing::Controller> Pairing::controllerFor(const std::string& token) const
{
    // Every token is looked at, so the time does not tell which came close.
    std::optional<Controller> found;
    for (const Controller& controller : m_controllers) {
        if (equalInConstantTime(controller.token, token))
            found = controller;
    }
    return found;
}

void Pairing::remove(const std::string& token)
{
    m_controllers.erase(std::remove_if(m_controllers.begin(), m_controllers.end(),
                                       [&](const Controller& controller) {
                                           return equalInConstantTime(controller.token, token);
                                       }),
                        m_controllers.end());
}

} // namespace yomiban::hall
