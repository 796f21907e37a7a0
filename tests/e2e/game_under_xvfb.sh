#!/usr/bin/env bash
# Plays a whole game with the real program on a real X server, driven only by
# key presses, clicks and typing. The test pictures are solid colours, so the
# colour in the middle of the picture box tells which frame is on screen.
#
# Usage: game_under_xvfb.sh PATH_TO_YOMIBAN
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"

# The program folder is where the executable lives, so give it a folder of its own.
cp "$1" "$work/yomiban"
mkdir "$work/50"
declare -A colour=(
    [題]="#202020" [始]="#00A000" [終]="#A00000" [、]="#FFFFFF" [壱]="#0000A0"
    [弐]="#00A0A0" [次]="#A0A000" [あ]="#FF8000" [い]="#8000FF"
)
for frame in "${!colour[@]}"; do
    convert -size 16x16 "xc:${colour[$frame]}" "BMP3:$work/50/$frame.bmp"
done
printf '\x82\xa0\r\n\x82\xa2\r\n' >"$work/deck.krt" # あ, い in Shift_JIS
printf '\x82\xa0\r\n' >"$work/50/TEST.krt"

start_xvfb
start_program "$work/yomiban"

# Waits until the middle of the box shows `frame`; records every frame seen meanwhile.
seen=""
wait_for() {
    local frame=$1 deadline=$((SECONDS + $2)) now=""
    while [ $SECONDS -le $deadline ]; do
        now=$(pixel 250 256)
        for name in "${!colour[@]}"; do
            if [ "${colour[$name]}" = "$now" ] && [[ "$seen" != *"$name"* ]]; then
                seen+="$name"
            fi
        done
        [ "$now" = "${colour[$frame]}" ] && return 0
        sleep 0.05
    done
    fail "the picture box never showed $frame (last colour $now, seen: $seen)"
}

wait_for 題 10
title=$(xdotool getwindowname "$main_window")
[ "$title" = "よみばん（日本語版） for Windows" ] || fail "the window is titled '$title'"

# A slower speed, typed into the speed box, which has the focus at start-up.
xdotool key ctrl+a
xdotool type --delay 30 "700"
load_deck "$work/deck.krt"

click 584 396 # 札をきる
sleep 0.3
click 584 236 # 開始, with the mouse: the button switches off under the pointer
wait_for 始 3
# A stray key must not reach the count or the speed box: "1" in the count would
# end this two-card game after its first card.
xdotool type "1"
seen=""
wait_for 次 15
first=$(printf '%s' "$seen" | grep -o '[あい]' | head -1 || true)
[ -n "$first" ] || fail "no mora of the first card was seen (seen: $seen)"

xdotool key Return # Enter runs Next
wait_for 壱 5      # the next card's count-in
seen=""
wait_for 次 15
second=$(printf '%s' "$seen" | grep -o '[あい]' | head -1 || true)
if [ -z "$second" ] || [ "$second" = "$first" ]; then
    fail "the second card was not the other one ($first, then $second)"
fi

xdotool key F2 # the last Next ends the game
wait_for 終 3
close_program
echo "1 passed, 0 failed"
