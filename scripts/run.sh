#!/usr/bin/env bash
# Sets up what is missing, builds the program and starts よみばん.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "よみばん needs a graphical desktop, but no display was found (DISPLAY is not set)." >&2
    echo "Start it from a desktop session, or over ssh with X forwarding (ssh -X)." >&2
    exit 1
fi
if [ -z "${WAYLAND_DISPLAY:-}" ] && ! timeout 10 xdpyinfo >/dev/null 2>&1; then
    echo "よみばん cannot reach the display $DISPLAY. Is the desktop session still running?" >&2
    exit 1
fi
exec build/default/app/yomiban "$@"
