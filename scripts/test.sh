#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test, plainly and again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in testing sanitize; do
    echo "== $preset"
    scripts/build.sh "$preset"
    ctest --preset "$preset"
done
