#!/usr/bin/env bash
# Runs a Windows program under Wine: scripts/wine.sh PROGRAM.exe [ARGUMENT...]
# scripts/wine.sh --prefix only makes the prefix (scripts/test.sh does it
# before building, so that no test waits for it).
#
# The cross-built tests run through it (the windows-core preset's emulator).
# It uses a Wine prefix of the project's own, build/wine (or $WINEPREFIX),
# made on first use without a display, a dialog or Wine's Mono and Gecko
# installers, and kept for every later run. Wine's own messages are silenced,
# so that a test's output is the test's alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
export WINEDEBUG=-all
# No Mono (.NET) or Gecko (HTML): a console program needs neither, and
# without this the first run offers to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Debian keeps wine64 out of PATH; other systems have it there.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64) || {
    echo "wine64 is missing: run scripts/setup.sh" >&2
    exit 1
}
export WINELOADER=$wine

# ctest hands each test open files of its own (its log, its pipes). The
# wineserver that the first Windows program starts would keep them open
# after the test ended, and ctest would wait for them to close: no Windows
# program gets them. (255 is the shell's own hold on this script.)
for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    if [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ]; then
        eval "exec $fd>&-"
    fi
done 2>/dev/null

# Making the prefix takes Wine a minute or more on a busy machine; past this
# it has hung, and says so.
prefix_limit=600
# Tests run in parallel and the first of them may find no prefix yet: one
# makes it while the others wait for it.
if [ ! -f "$WINEPREFIX/.yomiban-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.yomiban-ready" ]; then
            status=0
            timeout "$prefix_limit" "$wine" wineboot --init >"$WINEPREFIX.log" 2>&1 9>&- || status=$?
            [ "$status" -eq 0 ] && { timeout "$prefix_limit" wineserver --wait 9>&- || status=$?; }
            if [ "$status" -eq 124 ]; then
                echo "Wine took more than $prefix_limit s to make its prefix $WINEPREFIX (see $WINEPREFIX.log)" >&2
                exit 1
            elif [ "$status" -ne 0 ]; then
                echo "cannot make the Wine prefix $WINEPREFIX (see $WINEPREFIX.log)" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.yomiban-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ "${1:-}" = --prefix ] && exit 0
exec "$wine" "$@"
