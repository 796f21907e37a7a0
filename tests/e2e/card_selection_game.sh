#!/usr/bin/env bash
# Plays a game of one colour group of the Hyakunin Isshu with two 空札 and the
# 決まり字 mark, with the real program on a real X server, chosen in 札の選択
# by its keys alone, and checks from the screen that the game read the 20
# cards of 青 and two others, each once and whole, and that the mark under the
# picture came with the frame at which each card became certain.
#
# Usage: card_selection_game.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE DECK
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2
deck=$3
blue="3, 5-6, 12, 14, 24, 30-31, 50, 57, 61-62, 69-70, 74-76, 82, 91, 100"

cp "$1" "$work/yomiban"
mkdir "$work/50"
"$probe" pictures "$work/50" "$deck"
# The mark's colour (0xE06000), which no picture of the probe has.
printf '%d 印\n' 0xE06000 >>"$work/50/colours.txt"

start_xvfb
start_program "$work/yomiban" "$deck"
wait_for_colour "$(printf '#%06X' "$(awk '$2 == "題" { print $1 }' "$work/50/colours.txt")")" \
    10 250 256 "the title picture"

xdotool key ctrl+a # the speed box has the focus
xdotool type --delay 30 "30"
xdotool key alt+e
sleep 0.3
xdotool key a # 自動で次の札
sleep 0.3

# 設定 → 札の選択: none, then 青, two 空札 and the mark, OK.
xdotool key alt+e
sleep 0.3
xdotool key f
dialog=$(find_window --name '^札の選択$') || fail "札の選択 did not open"
sleep 1
xdotool key alt+n
sleep 0.2
xdotool key alt+b
sleep 0.2
xdotool key alt+k ctrl+a
xdotool type --delay 30 "2"
xdotool key alt+m
sleep 0.2
xdotool key Return
for _ in $(seq 50); do
    xdotool search --name '^札の選択$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --name '^札の選択$' >/dev/null 2>&1 && fail "札の選択 did not close"
activate_main_window
xdotool key F12 # 札をきる
sleep 0.5

# The middle of the box names the frame; its bottom shows the mark.
"$probe" watch "$work/50" 200 終 0:$((box_left + 250)):$((box_top + 256)) \
    0:$((box_left + 250)):$((box_top + 507)) >"$work/frames.txt" &
probe_pid=$!
sleep 0.3
xdotool key F1
wait "$probe_pid" || fail "the game did not reach 終: $(tail -5 "$work/frames.txt" | tr '\n' ' ')"
"$probe" check-selection "$deck" "$work/frames.txt" "$blue" 2 30 || {
    cp "$work/frames.txt" "${TMPDIR:-/tmp}/yomiban-selection-frames.txt"
    fail "the game was not 青 with two 空札 (seen: ${TMPDIR:-/tmp}/yomiban-selection-frames.txt)"
}
close_program
echo "1 passed, 0 failed"
