#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test, plainly and again
# under AddressSanitizer and UndefinedBehaviorSanitizer, checks the code with
# clang-format and clang-tidy, and fuzzes the core for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== testing"
scripts/build.sh testing
ctest --preset testing
# The fuzz build and its minute of fuzzing (fuzz/run --ci) run beside the
# lint, at the lowest priority. Not beside the tests: the end-to-end games
# watch frames of a few milliseconds on the screen and must not be starved.
mkdir -p build/fuzz
nice -n 19 fuzz/run --ci >build/fuzz/ci.log 2>&1 &
fuzz_pid=$!
trap 'kill "$fuzz_pid" 2>/dev/null || true' EXIT
scripts/lint.sh
echo "== fuzz"
fuzz_status=0
waited=$SECONDS
wait "$fuzz_pid" || fuzz_status=$?
trap - EXIT
cat build/fuzz/ci.log
echo "(waited $((SECONDS - waited)) s for the fuzzing to end)"
[ "$fuzz_status" -eq 0 ] || exit "$fuzz_status"
echo "== sanitize"
scripts/build.sh sanitize
ctest --preset sanitize
