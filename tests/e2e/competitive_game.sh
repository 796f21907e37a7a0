#!/usr/bin/env bash
# Plays a whole competitive game of the Hyakunin Isshu with the real program on
# a real X server, with short times, and checks from the screen that every turn
# reads the previous lower verse, its 余韻 and 間, then the next upper verse,
# from the 序歌 of the first turn to the 終 of the last.
#
# Usage: competitive_game.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE DECK
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2
deck=$3

cp "$1" "$work/yomiban"
mkdir "$work/50"
"$probe" pictures "$work/50" "$deck"

# The competitive reading and its times, as a saved setting of this run's own
# (xvfb_session.sh gives the run a HOME and XDG folders of its own).
mkdir -p "$XDG_CONFIG_HOME/yomiban"
cat >"$XDG_CONFIG_HOME/yomiban/yomiban.conf" <<'SETTINGS'
[competitive]
enabled=true
lingerMs=40
pauseMs=20
turnGapMs=30
openingPoem=true
SETTINGS

start_xvfb
start_program "$work/yomiban"
wait_for_colour "$(printf '#%06X' "$(awk '$2 == "題" { print $1 }' "$work/50/colours.txt")")" \
    10 250 256 "the title picture"

xdotool key ctrl+a
xdotool type --delay 30 "5"
xdotool key alt+e
sleep 0.3
xdotool key a # 自動で次の札
sleep 0.3
load_deck "$deck"
click 584 396 # 札をきる
sleep 0.3

"$probe" watch "$work/50" 150 終 0:$((box_left + 250)):$((box_top + 256)) >"$work/frames.txt" &
probe_pid=$!
sleep 0.3
xdotool key F1
wait "$probe_pid" || fail "the game did not reach 終: $(tail -5 "$work/frames.txt" | tr '\n' ' ')"
"$probe" check-competitive "$deck" "$work/frames.txt" 5 || {
    cp "$work/frames.txt" "${TMPDIR:-/tmp}/yomiban-competitive-frames.txt"
    fail "the frames on screen do not follow the turns (seen: ${TMPDIR:-/tmp}/yomiban-competitive-frames.txt)"
}
close_program
echo "1 passed, 0 failed"
