#!/usr/bin/env bash
# Plays a whole game with the real program on a real X server (Xvfb), driven
# only by input events through that server: key presses, clicks and typing into
# the file dialog. The test pictures are solid colours, so a pixel of the
# picture box tells which frame is on screen.
#
# Usage: game_under_xvfb.sh PATH_TO_YOMIBAN
set -euo pipefail

program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null &&
        cp "$work/failure.png" "${TMPDIR:-/tmp}/yomiban-e2e-failure.png" &&
        echo "screenshot: ${TMPDIR:-/tmp}/yomiban-e2e-failure.png" >&2
    exit 1
}

# The program folder is where the executable lives, so give it a folder of its own.
cp "$program" "$work/yomiban"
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

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$work/yomiban" >"$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --classname '^yomiban$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the main window did not appear"
xdotool windowfocus "$window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# The client area is 528 pixels high below the menu bar.
menu=$((HEIGHT - 528))
box_x=$((X + 8 + 250))
box_y=$((Y + menu + 8 + 256))

pixel() {
    import -window root -crop "1x1+$box_x+$box_y" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F
}

# Waits until the picture box shows `frame`; records every frame seen meanwhile.
seen=""
wait_for() {
    local frame=$1 seconds=$2 want=${colour[$1]} now deadline
    deadline=$((SECONDS + seconds))
    while [ $SECONDS -le $deadline ]; do
        now=$(pixel)
        for name in "${!colour[@]}"; do
            [ "${colour[$name]}" = "$now" ] && case "$seen" in *"$name"*) ;; *) seen+="$name" ;; esac
        done
        [ "$now" = "$want" ] && return 0
        sleep 0.05
    done
    fail "the picture box never showed $frame (last colour $now, seen: $seen)"
}

click() { # client-area pixel position
    xdotool mousemove "$((X + $1))" "$((Y + menu + $2))" click 1
}

wait_for 題 10

# Type a slower speed into the speed box, which has the focus at start-up.
xdotool key ctrl+a
xdotool type --delay 30 "700"

# ファイル(F) → かるたファイルの読み込み(L), then type the deck's path.
xdotool key alt+f
sleep 0.3
xdotool key l
sleep 1.5
xdotool type --delay 20 "$work/deck.krt"
sleep 0.3
xdotool key Return
sleep 1
# The completer may take the first Return; a second one is harmless once the dialog is gone.
xdotool search --name 'かるたファイルの読み込み' >/dev/null 2>&1 && xdotool key Return && sleep 1

click 584 396 # 札をきる
sleep 0.3
xdotool key F1 # 開始
wait_for 始 3
seen=""
wait_for 次 15
first=$(printf '%s' "$seen" | grep -o '[あい]' | head -1 || true)
[ -n "$first" ] || fail "no mora of the first card was seen (seen: $seen)"

xdotool key Return # Enter runs Next
wait_for 壱 5 # the next card's count-in
seen=""
wait_for 次 15
second=$(printf '%s' "$seen" | grep -o '[あい]' | head -1 || true)
if [ -z "$second" ] || [ "$second" = "$first" ]; then
    fail "the second card was not the other one ($first, then $second)"
fi

xdotool key F2 # the last Next ends the game
wait_for 終 3

# 閉じる(X) ends the program.
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end after 閉じる"
fi
wait "$app_pid" || fail "the program exited with status $?: $(cat "$work/app.log")"
app_pid=""
echo "1 passed, 0 failed"
