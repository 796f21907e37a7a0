#!/usr/bin/env bash
# The operator's phone as the clicker: the real program serves on 127.0.0.1;
# a page that never paired sends 次の札 and nothing happens; a page paired with
# the code from the main window's dialog presses 次の札 and the picture box
# reads the next card; five wrong codes lock the first page out.
#
# Usage: hall_controller.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2
here=$(dirname "$0")

cp "$1" "$work/yomiban"
mkdir "$work/50"
printf '\x82\xa0\r\n\x82\xa2\r\n' >"$work/deck.krt" # あ, い
"$probe" pictures "$work/50" "$work/deck.krt"
colour_of() { printf '#%06X' "$(awk -v name="$1" '$2 == name { print $1 }' "$work/50/colours.txt")"; }

port=$((20000 + RANDOM % 20000))
devtools=$((port + 1))
start_xvfb
start_program "$work/yomiban" --serve "127.0.0.1:$port"
wait_for_colour "$(colour_of 題)" 10 12 12 "the title picture"

click 616 145
xdotool key ctrl+a
xdotool type --delay 30 "300"
load_deck "$work/deck.krt"
click 584 396 # 札をきる
sleep 0.3
xdotool key F1
wait_for_colour "$(colour_of 次)" 10 12 12 "the end of the first card"

# The pairing code, from the dialog the main window opens.
activate_main_window
xdotool key alt+e
sleep 0.3
xdotool key q
dialog=$(find_window --name '会場の端末に表示') || fail "the dialog with the pairing code did not open"
# The code is not in the dialog's title, which a projector shows: copied.
xdotool windowfocus "$dialog" 2>/dev/null || true
sleep 0.2
xdotool key alt+k
sleep 0.3
code=$("$probe" clipboard | grep -o '^[0-9]\{6\}$') || fail "no code from the dialog's copy button"
activate_main_window

start_chromium "$devtools"

state="$work/state"
: >"$state"
/usr/bin/python3 "$here/hall_pages.py" controller "$devtools" "http://127.0.0.1:$port/" "$code" \
    "$state" >"$work/pages.log" 2>&1 &
pages_pid=$!
for _ in $(seq 300); do
    grep -q unpaired-sent "$state" && break
    kill -0 "$pages_pid" 2>/dev/null || fail "the pages failed: $(cat "$work/pages.log")"
    sleep 0.1
done
sleep 1
[ "$(pixel 12 12)" = "$(colour_of 次)" ] || fail "a page that never paired moved the game"
# The count-in's frames last 300 ms: watched through the probe, which looks
# far more often than a screenshot can on a busy machine.
"$probe" watch "$work/50" 30 壱 0:$((box_left + 12)):$((box_top + 12)) >"$work/count-in.txt" \
    2>"$work/probe.log" &
probe_pid=$!
echo checked >>"$state"

for _ in $(seq 300); do
    grep -q pressed "$state" && break
    kill -0 "$pages_pid" 2>/dev/null || fail "the pages failed: $(cat "$work/pages.log")"
    sleep 0.1
done
wait "$probe_pid" ||
    fail "the picture box never showed the next card's count-in after the phone's 次の札: $(cat "$work/probe.log")"
wait "$pages_pid" || fail "the pages failed: $(cat "$work/pages.log")"
grep -q '^told .*入力できません' "$state" || fail "five wrong codes did not lock out: $(tail -1 "$state")"

# The program ends cleanly with pages still connected.
close_program
stop_chromium
echo "1 passed, 0 failed"
