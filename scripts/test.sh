#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test, plainly and again
# under AddressSanitizer and UndefinedBehaviorSanitizer, checks the code with
# clang-format and clang-tidy (the program's files; scripts/lint.sh alone
# checks the tests' files too), fuzzes the core and the hall server's readers
# for a minute, and builds the core for Windows and runs its tests under Wine.
#
# The end-to-end tests spend most of their time waiting for the X server, so
# the lint, the fuzzing and the Windows build run beside the sanitized tests,
# at the lowest priority: whenever a test needs the processor it gets it
# first. Nothing runs beside the plain tests, whose competitive game watches
# frames of 5 ms on the screen and must not be starved.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build

background=()
trap 'for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
# Waits for a background job, prints its log and fails the run if the job failed.
finish() {
    local status=0
    wait "$1" || status=$?
    cat "$2"
    [ "$status" -eq 0 ] || exit "$status"
}

started=$SECONDS
stamp() { echo "== $1 ($((SECONDS - started)) s into the run)"; }

stamp testing
scripts/build.sh testing
ctest --preset testing

stamp sanitize
scripts/build.sh sanitize
nice -n 19 scripts/lint.sh --program >build/lint.log 2>&1 &
lint=$!
mkdir -p build/fuzz
nice -n 19 fuzz/run --ci >build/fuzz/ci.log 2>&1 &
fuzz=$!
# The reading core and its tests cross-built for Windows with MinGW-w64, run
# under Wine (scripts/wine.sh, with a Wine prefix of its own in build/wine).
nice -n 19 bash -c 'scripts/build.sh windows-core && ctest --preset windows-core' \
    >build/windows-core.log 2>&1 &
windows=$!
background+=("$lint" "$fuzz" "$windows")
ctest --preset sanitize

stamp lint
finish "$lint" build/lint.log
stamp fuzz
finish "$fuzz" build/fuzz/ci.log
stamp windows-core
finish "$windows" build/windows-core.log
stamp done
