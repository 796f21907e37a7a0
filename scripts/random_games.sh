#!/usr/bin/env bash
# Plays N random games against the rules (default a million) with the core's
# tests of the testing build: scripts/random_games.sh [N]. A failure prints the
# seed and the shortest sequence of events found that breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000000}
scripts/build.sh testing >/dev/null
start=$SECONDS
YOMIBAN_RANDOM_GAMES=$count build/testing/core/tests/yomiban_core_tests \
    --gtest_filter='RandomGames.*' --gtest_brief=1
echo "$count sequences in $((SECONDS - start)) s"
