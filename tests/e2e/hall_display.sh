#!/usr/bin/env bash
# The hall on a real X server with two screens, as a laptop with a projector:
# the display window opens full screen on the second screen and every frame
# appears on both screens; a presentation clicker's keys drive the game from the
# display window; the memorisation countdown shows on both and ends with 始め
# and the title.
#
# Usage: hall_display.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2

cp "$1" "$work/yomiban"
mkdir "$work/50"
printf '\x82\xa0\x82\xa2\r\n\x82\xa9\r\n' >"$work/deck.krt" # あい, か
"$probe" pictures "$work/50" "$work/deck.krt"
# The countdown's colours: white while it counts, red for its last calls.
printf '%d countdown\n%d call\n%d black\n' 0xFFFFFF 0xB00020 0 >>"$work/50/colours.txt"
colour_of() { printf '#%06X' "$(awk -v name="$1" '$2 == name { print $1 }' "$work/50/colours.txt")"; }

# A countdown of four seconds, kept as a saved setting of this run's own.
mkdir -p "$XDG_CONFIG_HOME/yomiban"
printf '[competitive]\nmemoriseSeconds=4\n' >"$XDG_CONFIG_HOME/yomiban/yomiban.conf"

start_xvfb -screen 1 800x600x24
screen0=$DISPLAY.0
screen1=$DISPLAY.1
start_program "$work/yomiban"
wait_for_colour "$(colour_of 題)" 10 12 12 "the title picture"

open_display_window
# Full screen on the 800×600 screen: the picture's proportions leave black at the sides.
screen1_pixel() { DISPLAY=$screen1 import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F; }
for _ in $(seq 50); do
    [ "$(screen1_pixel 100 20)" = "$(colour_of 題)" ] && break
    sleep 0.1
done
[ "$(screen1_pixel 100 20)" = "$(colour_of 題)" ] || fail "the second screen does not show the title"
[ "$(screen1_pixel 2 300)" = "#000000" ] || fail "the display window is not letterboxed on black"

# Watches both screens with one probe until `until` appears on both: each must
# show one card of the deck whole, every frame in order and for at least half
# the interval, and both the same frames.
watch_both() {
    "$probe" watch "$work/50" 20 "$1" 0:$((box_left + 12)):$((box_top + 12)) 1:100:20 \
        >"$work/frames.txt" 2>"$work/probe.log" &
    local probe_pid=$!
    sleep 0.3
    shift
    "$@"
    wait "$probe_pid" ||
        fail "the windows never both showed the end of the card: $(cat "$work/probe.log") $(tr '\n' ' ' <"$work/frames.txt")"
    awk '$1 == 0 { print $2 }' "$work/frames.txt" >"$work/main.names"
    awk '$1 == 1 { print $2 }' "$work/frames.txt" >"$work/display.names"
    cmp -s "$work/main.names" "$work/display.names" ||
        fail "the windows showed different frames: $(tr '\n' ' ' <"$work/main.names") / $(tr '\n' ' ' <"$work/display.names") (probe: $(cat "$work/probe.log"))"
    for point in 0 1; do
        "$probe" check-card "$work/deck.krt" "$work/frames.txt" "$point" "$speed" >>"$work/probe.log" 2>&1 ||
            fail "the card was not seen whole on screen $point: $(tr '\n' ' ' <"$work/frames.txt")"
    done
}

xdotool windowfocus "$main_window"
sleep 0.3
click 616 145 # the speed box
speed=30
xdotool key ctrl+a
xdotool type --delay 30 "$speed"
load_deck "$work/deck.krt"
click 584 396 # 札をきる
sleep 0.3
watch_both 次 xdotool key F1

# The clicker, with the display window in front.
xdotool windowfocus "$display_window" 2>/dev/null || true
sleep 0.3
watch_both 次 xdotool key Prior # PageUp: the same card again
watch_both 次 xdotool key Next  # PageDown: the next card
DISPLAY=$screen0 xdotool key Right # the last Next
for _ in $(seq 30); do
    [ "$(screen1_pixel 100 20)" = "$(colour_of 終)" ] && break
    sleep 0.1
done
[ "$(screen1_pixel 100 20)" = "$(colour_of 終)" ] || fail "Right did not end the game on the display window"
wait_for_colour "$(colour_of 終)" 3 12 12 "終 in the main window"
xdotool key b
sleep 0.3
[ "$(screen1_pixel 100 20)" = "#000000" ] || fail "B did not blank the display window"
xdotool key b
sleep 0.3
[ "$(screen1_pixel 100 20)" = "$(colour_of 終)" ] || fail "B did not bring the picture back"

# The memorisation countdown of four seconds, on both screens: the time, then
# 始め for three seconds, then the title.
xdotool windowfocus "$main_window"
sleep 0.3
"$probe" watch "$work/50" 15 題 1:100:20 >"$work/countdown.txt" 2>/dev/null &
countdown_pid=$!
sleep 0.3
xdotool key alt+c
sleep 0.3
xdotool key m # 暗記時間
wait_for_colour "$(colour_of countdown)" 3 12 12 "the countdown in the main window"
wait "$countdown_pid" || fail "the countdown never ended with the title on the display window"
names=$(cut -f2 "$work/countdown.txt" | tr '\n' ' ')
[ "$names" = "終 countdown call 題 " ] || fail "the display window showed: $names"
counted=$(awk '$2 == "call" { c = $3 } $2 == "countdown" { s = $3 } END { printf "%d", c - s }' "$work/countdown.txt")
called=$(awk '$2 == "題" { t = $3 } $2 == "call" { c = $3 } END { printf "%d", t - c }' "$work/countdown.txt")
[ "$counted" -ge 3500 ] && [ "$counted" -le 4500 ] || fail "the countdown took $counted ms, not 4 s"
[ "$called" -ge 2500 ] && [ "$called" -le 3500 ] || fail "始め stayed $called ms, not 3 s"
wait_for_colour "$(colour_of 題)" 3 12 12 "the title in the main window after the countdown"

# The two screens of this X server share one name. Choosing the first of the
# list (表示画面を出す画面 → 1), the main window's own, brings the display window
# beside the main window, and the choice is kept with the screen's place.
xdotool windowfocus "$main_window"
sleep 0.3
xdotool key alt+e
sleep 0.3
xdotool key v
sleep 0.3
xdotool key o
sleep 0.3
xdotool key 1
screen0_pixel() { DISPLAY=$screen0 import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F; }
for _ in $(seq 50); do
    [ "$(screen0_pixel 840 150)" = "$(colour_of 題)" ] && break
    sleep 0.1
done
[ "$(screen0_pixel 840 150)" = "$(colour_of 題)" ] ||
    fail "choosing the first of two screens named alike did not bring the display window beside the main window"
grep -qx 'screenGeometry=@Rect(0 0 1024 768)' "$XDG_CONFIG_HOME/yomiban/yomiban.conf" ||
    fail "the chosen screen was not kept with its place: $(cat "$XDG_CONFIG_HOME/yomiban/yomiban.conf")"

close_program
echo "1 passed, 0 failed"
