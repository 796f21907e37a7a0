#!/usr/bin/env bash
# The monkey on the real window: random clicks, keys, menu choices, preset
# changes, display windows, countdowns and file dialogs (cancelled, or given
# small good and bad decks) for a fixed number of events from a seed. The
# program must stay alive, answer the window manager's ping within 2 s, and
# end normally when closed (under the sanitizers: with nothing to report).
#
# Usage: monkey.sh PATH_TO_YOMIBAN PATH_TO_MONKEY [EVENTS] [SEED]
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
program=$1
monkey=$2
events=${3:-${MONKEY_EVENTS:-1200}}
seed=${4:-${MONKEY_SEED:-1}}

decks="$work/decks"
mkdir -p "$decks/folder.krt"
printf '\x82\xa0\x82\xa2\r\n\x82\xa9\r\n\x82\xb3\x82\xb5\r\n' >"$decks/three.krt"       # Shift_JIS
printf '\xe3\x81\x82\xe3\x81\x84\xe3\x80\x81\xe3\x81\x86\n\xe3\x81\x8b\n' >"$decks/verses.krt" # あい、う / か
printf '\x82\xa0\r\n\x82\x20\r\n' >"$decks/broken.krt"                                    # a bad byte
: >"$decks/empty.krt"

start_xvfb
start_program "$program"
sleep 1
if ! "$monkey" "$seed" "$events" "$app_pid" "$main_window" "$decks/three.krt" "$decks/verses.krt" \
    "$decks/broken.krt" "$decks/empty.krt" "$decks/folder.krt" "$decks/missing.krt"; then
    if ! kill -0 "$app_pid" 2>/dev/null; then
        status=0
        wait "$app_pid" || status=$?
        app_pid=""
        echo "the program ended with status $status" >&2
    fi
    fail "the monkey found a fault (replay: $0 $program $monkey $events $seed)"
fi

# Whatever the monkey left open (a dialog, a message, a menu), close it, then the program.
for _ in 1 2 3; do
    for window in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [ "$window" = "$main_window" ] && continue
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool key Escape
        sleep 0.2
    done
done
# What is open, should the program not close.
for window in $(xdotool search --pid "$app_pid" 2>/dev/null); do
    echo "window $window: $(xdotool getwindowname "$window" 2>/dev/null)" \
        "$(xwininfo -id "$window" 2>/dev/null | grep -o 'Map State: [A-Za-z]*')" >>"$work/app.log"
done
close_program
echo "1 passed, 0 failed"
