#!/usr/bin/env bash
# The reader in a browser (the web build's edition folder, opened from disk)
# in Debian's headless Chromium, with the flags of web/tests/browser_edition.py
# (bench/browser_edition.py says what is measured and how). Each run starts a
# Chromium of its own with a fresh profile and:
#   - opens index.html (file://): its first paint, first contentful paint and
#     first frame, after navigation start, and its long tasks until every
#     picture is decoded; then again in a second window;
#   - reads 16 cards at each speed, each started anew (リセット, 札をきる,
#     開始): at 100 ms of 20 morae (45 frames), at 500 ms of 5 (15 frames),
#     at 20 ms of 50 (105 frames); each frame's onset (its refresh's
#     requestAnimationFrame time) against its due time on the frame schedule,
#     and its time on screen;
#   - loads a deck of 32767 lines, each 90 runs of five kana (29.5 MB of
#     Shift_JIS), noting every refresh meanwhile.
# A run takes about 4 and a half minutes, nearly all of it the cards.
#
# Prints table rows, each the median of RUNS runs, then the range; writes
# every record (each frame's onset and due time, each refresh) to
# BUILD_WEB_FOLDER/browser_edition.json.
#
# Usage: bench/browser_edition.sh BUILD_WEB_FOLDER [RUNS]   (build/web, after scripts/build.sh web)
#   YOMIBAN_BROWSER_CARDS  SPEED:MORAE:CARDS at each speed ("100:20:16 500:5:16 20:50:16";
#                          a speed under 50 ms is measured for its times on screen)
#   YOMIBAN_BENCH_KEEP     a folder to keep a copy of the records in
#   YOMIBAN_BENCH_VERBOSE  says on stderr what each run is doing
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
edition="$build/web/edition"
if [ ! -f "$edition/index.html" ] || [ ! -f "$edition/yomiban_web.js" ]; then
    echo "bench/browser_edition.sh: no edition in $edition (scripts/build.sh web)" >&2
    exit 2
fi

# Chromium's profile, its caches and the deck files in a folder of our own:
# nothing of the user's is read or written.
work=$(mktemp -d "${TMPDIR:-/tmp}/yomiban-bench-browser.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export TMPDIR="$work/tmp"

raw="$build/browser_edition.json"
/usr/bin/python3 "$here/browser_edition.py" run "$edition" "$runs" "$raw"
if [ -n "${YOMIBAN_BENCH_KEEP:-}" ]; then
    mkdir -p "$YOMIBAN_BENCH_KEEP"
    cp "$raw" "$YOMIBAN_BENCH_KEEP/"
fi
