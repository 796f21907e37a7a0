#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace yomiban::hall {

// Which phones may drive the reading, as a presentation clicker does: the
// operator's, paired with a six-digit code shown on the operator's screen.
// A hall's network is shared and plain http:// hides nothing from someone
// recording it, so this keeps to what a hall needs: a code used once, valid
// for ten minutes, and five wrong tries from one address (an IPv6 /64 is one,
// see addressGroup) lock that address out for a minute (each further try
// starts the minute again). However many
// devices guess, a code is judged wrong 20 times at most and then void: one
// in 50,000 is the most any guessing can hope for. Only the operator makes a
// new code, and a new code lifts every lockout, so the operator's own phone
// can always pair. A paired page
// keeps a random token, compared in constant time, so that a reload or a
// short drop does not unpair it; nothing survives the program.
class Pairing
{
public:
    using Milliseconds = std::int64_t;
    // Fills the buffer from the operating system's random source.
    using RandomSource = std::function<void(std::uint8_t* bytes, std::size_t count)>;

    static constexpr Milliseconds codeLifetimeMs = 10 * 60 * 1000;
    static constexpr Milliseconds lockoutMs = 60 * 1000;
    static constexpr int triesBeforeLockout = 5;
    static constexpr int wrongTriesPerCode = 20;
    static constexpr std::size_t tokenBytes = 32;

    struct Controller
    {
        std::string token; // 64 hex digits
        std::string deviceName;
        std::string address;
        Milliseconds pairedAtMs = 0;
    };

    enum class Outcome
    {
        Paired,
        WrongCode,
        LockedOut,
    };

    struct Attempt
    {
        Outcome outcome = Outcome::WrongCode;
        // Paired: the controller's token.
        std::string token;
        // WrongCode: tries left before the lockout; LockedOut: how long.
        int triesLeft = 0;
        Milliseconds lockedForMs = 0;
    };

    explicit Pairing(RandomSource random);

    // A new code, valid from `nowMs`; the old one stops working.
    const std::string& newCode(Milliseconds nowMs);
    // The code to show, or nothing once used or expired.
    std::optional<std::string> code(Milliseconds nowMs) const;

    Attempt pair(const std::string& address, const std::string& code, const std::string& deviceName,
                 Milliseconds nowMs);
    // The controller a token belongs to.
    std::optional<Controller> controllerFor(const std::string& token) const;
    // Back to a viewer.
    void remove(const std::string& token);
    const std::vector<Controller>& controllers() const { return m_controllers; }

private:
    struct Lockout
    {
        int wrongTries = 0;
        Milliseconds lockedUntilMs = 0;
    };

    RandomSource m_random;
    std::string m_code;
    Milliseconds m_codeMadeAtMs = 0;
    bool m_codeUsed = true;
    int m_wrongTries = 0;
    std::map<std::string, Lockout> m_lockouts;
    std::vector<Controller> m_controllers;
};

// Whether two texts are equal, in a time that does not depend on where they differ.
bool equalInConstantTime(const std::string& a, const std::string& b);

} // namespace yomiban::hall
