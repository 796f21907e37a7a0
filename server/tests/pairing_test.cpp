#include "server/protocol/pairing.h"

#include <gtest/gtest.h>

using namespace yomiban::hall;
using Outcome = Pairing::Outcome;

namespace {

// A random source that counts up, so that codes and tokens are known.
Pairing::RandomSource counting()
{
    return [next = std::uint8_t{1}](std::uint8_t* bytes, std::size_t count) mutable {
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = next++;
    };
}

constexpr Pairing::Milliseconds minute = Pairing::Milliseconds{60} * 1000;

} // namespace

TEST(Pairing, ACodePairsOnceWithinTenMinutes)
{
    Pairing pairing(counting());
    const std::string code = pairing.newCode(0);
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(pairing.code(0), code);

    const struct
    {
        const char* name;
        bool newCode;
        Pairing::Milliseconds at;
        bool rightCode;
        Outcome outcome;
    } steps[] = {
        {"a wrong code", false, 1000, false, Outcome::WrongCode},
        {"the right code", false, 2000, true, Outcome::Paired},
        {"the same code again: used", false, 3000, true, Outcome::WrongCode},
        {"a new code", true, 4000, true, Outcome::Paired},
        {"a code ten minutes old: expired", true, 10 * minute + 5000, true, Outcome::WrongCode},
    };
    std::string current = code;
    Pairing::Milliseconds madeAt = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.newCode) {
            madeAt = step.at == 10 * minute + 5000 ? 5000 : step.at;
            current = pairing.newCode(madeAt);
        }
        const std::string tried = step.rightCode ? current : "000000";
        const auto attempt =
            pairing.pair("10.0.0." + std::to_string(step.at), tried, "phone", step.at);
        EXPECT_EQ(attempt.outcome, step.outcome);
        if (attempt.outcome == Outcome::Paired) {
            EXPECT_EQ(attempt.token.size(), 64u);
            EXPECT_EQ(pairing.controllerFor(attempt.token)->deviceName, "phone");
            EXPECT_FALSE(pairing.code(step.at));
        }
    }
    EXPECT_EQ(pairing.controllers().size(), 2u);
}

TEST(Pairing, FiveWrongTriesLockAnAddressOutAndEveryTryRestartsTheMinute)
{
    Pairing pairing(counting());
    const std::string code = pairing.newCode(0);
    for (int i = 1; i <= 4; ++i) {
        const auto attempt = pairing.pair("10.0.0.9", "111111", "x", i);
        EXPECT_EQ(attempt.outcome, Outcome::WrongCode);
        EXPECT_EQ(attempt.triesLeft, 5 - i);
    }
    EXPECT_EQ(pairing.pair("10.0.0.9", "111111", "x", 5).outcome, Outcome::LockedOut);
    // Locked: even the right code pairs nobody, and the minute starts again.
    EXPECT_EQ(pairing.pair("10.0.0.9", code, "x", 5 + minute - 1).outcome, Outcome::LockedOut);
    EXPECT_EQ(pairing.pair("10.0.0.9", code, "x", 5 + 2 * minute - 2).outcome, Outcome::LockedOut);
    // Another address is not locked.
    EXPECT_EQ(pairing.pair("10.0.0.10", "111111", "x", 6).outcome, Outcome::WrongCode);
    // A minute after the last try the address may try again.
    EXPECT_EQ(pairing.pair("10.0.0.9", code, "x", 5 + 3 * minute - 2).outcome, Outcome::Paired);
}

TEST(Pairing, ManyAddressesGuessingVoidTheCodeAndANewCodeLetsTheOperatorIn)
{
    Pairing pairing(counting());
    const std::string code = pairing.newCode(0);
    const std::string wrong = code == "999999" ? "999998" : "999999";
    // Four guesses from each of five addresses: nobody is locked out, but
    // the code has been judged wrong 20 times.
    for (int i = 0; i < Pairing::wrongTriesPerCode; ++i)
        EXPECT_EQ(pairing.pair("10.0.1." + std::to_string(i / 4), wrong, "x", i).outcome,
                  Outcome::WrongCode);
    EXPECT_FALSE(pairing.code(100));
    EXPECT_EQ(pairing.pair("10.0.2.1", code, "x", 100).outcome, Outcome::WrongCode);

    // The operator's phone shares an address with a guesser that is locked
    // out; the operator makes a new code, and it pairs at once.
    for (int i = 0; i < Pairing::triesBeforeLockout; ++i)
        pairing.pair("10.0.3.1", wrong, "x", 200 + i);
    ASSERT_EQ(pairing.pair("10.0.3.1", wrong, "x", 300).outcome, Outcome::LockedOut);
    const std::string fresh = pairing.newCode(400);
    EXPECT_EQ(pairing.pair("10.0.3.1", fresh, "phone", 500).outcome, Outcome::Paired);
}

TEST(Pairing, ARemovedOrForgedTokenIsNoController)
{
    Pairing pairing(counting());
    const auto attempt = pairing.pair("10.0.0.2", pairing.newCode(0), "tablet", 10);
    ASSERT_EQ(attempt.outcome, Outcome::Paired);
    const std::string& token = attempt.token;
    EXPECT_EQ(pairing.controllerFor(token)->pairedAtMs, 10);

    std::string forged = token;
    forged.back() = forged.back() == 'a' ? 'b' : 'a';
    EXPECT_FALSE(pairing.controllerFor(forged));

    pairing.remove(token);
    EXPECT_FALSE(pairing.controllerFor(token));
}

TEST(Pairing, AnIPv6NetworkGuessesAsOneAddress)
{
    Pairing pairing(counting());
    const std::string code = pairing.newCode(0);
    const std::string wrong = code == "999999" ? "999998" : "999999";
    // Every guess from a fresh address of the same /64.
    for (int i = 0; i < Pairing::triesBeforeLockout - 1; ++i)
        EXPECT_EQ(pairing.pair("2001:db8:0:1::" + std::to_string(i + 1), wrong, "x", i).outcome,
                  Outcome::WrongCode);
    EXPECT_EQ(pairing.pair("2001:db8:0:1:ffff::9", wrong, "x", 10).outcome, Outcome::LockedOut);
    EXPECT_EQ(pairing.pair("2001:db8:0:1::77", code, "x", 20).outcome, Outcome::LockedOut);
    // Another network is another address.
    EXPECT_EQ(pairing.pair("2001:db8:0:2::1", code, "phone", 30).outcome, Outcome::Paired);
}

TEST(Pairing, TokensAreComparedWhole)
{
    EXPECT_TRUE(equalInConstantTime("abc", "abc"));
    EXPECT_FALSE(equalInConstantTime("abc", "abd"));
    EXPECT_FALSE(equalInConstantTime("abc", "ab"));
    EXPECT_FALSE(equalInConstantTime("", "a"));
}
