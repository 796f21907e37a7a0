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
scripts/lint.sh
echo "== sanitize"
scripts/build.sh sanitize
ctest --preset sanitize
echo "== fuzz"
fuzz/run --ci
