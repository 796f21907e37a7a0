#!/usr/bin/env bash
# Runs the monkey on the real window, built with the sanitizers, for as many
# events as asked: scripts/monkey.sh [EVENTS] [SEED]  (default 10000 events, seed 1).
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-10000}
seed=${2:-1}
scripts/setup.sh
scripts/build.sh sanitize >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
time bash tests/e2e/monkey.sh build/sanitize/app/yomiban build/sanitize/tests/e2e/monkey "$events" "$seed"
