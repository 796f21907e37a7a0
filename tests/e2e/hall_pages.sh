#!/usr/bin/env bash
# The reading on the players' devices: the real program serves it on
# 127.0.0.1, three pages in headless Chromium (one of them behind a phone's
# power saving on a hall's Wi-Fi) watch one card, and each must
# show every frame the picture box shows, in the same order, each for at least
# half the interval, while a socket floods the server with messages (and is
# closed for it); a screenshot of a page shows the picture box's picture.
# The memorisation countdown reaches the pages too, 始め included.
# The server answers nothing outside its routes, and only its own page: not a
# page of another origin, nor a request for another host; one address gets
# only a few connections.
#
# Usage: hall_pages.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2
here=$(dirname "$0")

cp "$1" "$work/yomiban"
mkdir "$work/50"
printf '\x82\xa0\x82\xa2\x82\xa4\x82\xa6\r\n' >"$work/deck.krt" # あいうえ
"$probe" pictures "$work/50" "$work/deck.krt"
colour_of() { printf '#%06X' "$(awk -v name="$1" '$2 == name { print $1 }' "$work/50/colours.txt")"; }


# Ports of this run's own, away from the program's default.
port=$((20000 + RANDOM % 20000))
devtools=$((port + 1))

mkdir -p "$XDG_CONFIG_HOME/yomiban"
printf '[competitive]\nmemoriseSeconds=2\n' >"$XDG_CONFIG_HOME/yomiban/yomiban.conf"

start_xvfb
start_program "$work/yomiban" --serve "127.0.0.1:$port"
wait_for_colour "$(colour_of 題)" 10 12 12 "the title picture"
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done

# Nothing outside the routes.
status() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
[ "$(status "http://127.0.0.1:$port/")" = 200 ] || fail "the page is not served"
[ "$(status "http://127.0.0.1:$port/frame/..%2F..%2Fyomiban.png")" = 404 ] || fail "a path outside the pictures was not refused"
[ "$(status "http://127.0.0.1:$port/50/")" = 404 ] || fail "a folder was listed"
[ "$(status -X POST "http://127.0.0.1:$port/")" = 405 ] || fail "POST was not refused"
[ "$(status -H "X: $(head -c 9000 /dev/zero | tr '\0' a)" "http://127.0.0.1:$port/")" = 431 ] ||
    fail "a head over 8 KiB was not refused"
[ "$(status -H "Host: evil.example" "http://127.0.0.1:$port/")" = 403 ] ||
    fail "a request for another host (a rebound name) was served"
[ "$(status -H "Origin: http://evil.example" -H "Connection: Upgrade" -H "Upgrade: websocket" \
    -H "Sec-WebSocket-Version: 13" -H "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==" \
    "http://127.0.0.1:$port/ws")" = 403 ] || fail "a WebSocket from another origin was not refused"

speed=100
click 616 145
xdotool key ctrl+a
xdotool type --delay 30 "$speed"
load_deck "$work/deck.krt"
click 584 396 # 札をきる

start_chromium "$devtools" --window-size=390,844
/usr/bin/python3 "$here/hall_pages.py" guard "$devtools" "$port" >"$work/guard.log" 2>&1 ||
    fail "$(cat "$work/guard.log")"

state="$work/pages"
: >"$state"
# The second page is a phone saving power on the hall's Wi-Fi: what the
# program sends it waits for the phone's next beacon (bench/wifi_relay.py).
relay=$((port + 2))
/usr/bin/python3 "$here/../../bench/wifi_relay.py" "$relay" "$port" power-saving 180 \
    >"$work/relay.log" 2>&1 &
relay_pid=$!
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$relay/" && break
    sleep 0.1
done
/usr/bin/python3 "$here/hall_pages.py" open "$devtools" "http://127.0.0.1:$port/" 3 "$state" \
    "http://127.0.0.1:$relay/" \
    >"$work/pages.log" 2>&1 &
pages_pid=$!
# Waits up to a minute for the pages to write WORD to the state file.
wait_for_pages() {
    for _ in $(seq 600); do
        grep -q "$1" "$state" && return 0
        kill -0 "$pages_pid" 2>/dev/null || fail "the pages failed: $(cat "$work/pages.log")"
        sleep 0.1
    done
    fail "$2"
}
wait_for_pages ready "the pages never got ready"
/usr/bin/python3 "$here/hall_pages.py" flood "$port" "$state" >"$work/flood.log" 2>&1 &
flood_pid=$!

# A countdown of two seconds, 始め for three, then the title again.
activate_main_window
xdotool key alt+c
sleep 0.3
xdotool key m # 暗記時間
wait_for_colour "#B00020" 5 12 12 "始め in the main window"
echo reload >>"$state"
wait_for_colour "$(colour_of 題)" 6 12 12 "the title after 始め"
wait_for_pages reloaded "the reloaded page never came back"

"$probe" watch "$work/50" 30 次 0:$((box_left + 12)):$((box_top + 12)) >"$work/frames.txt" \
    2>"$work/probe.log" &
probe_pid=$!
sleep 0.3
xdotool key F1
wait "$probe_pid" || fail "the card did not end in the picture box: $(cat "$work/probe.log")"
sleep 0.5
echo done >"$state"
wait "$pages_pid" || fail "the pages failed: $(cat "$work/pages.log")"
wait "$flood_pid" || fail "the flood: $(cat "$work/flood.log")"
grep -q '^closed [1-9]' "$work/flood.log" || fail "the flooding socket was never closed"

/usr/bin/python3 "$here/hall_pages.py" check "$state.json" "$work/frames.txt" "$speed" ||
    fail "the pages did not show the card as the picture box did"

# The page shows the same picture as the box: 次 in the middle of its screen.
centre=$(convert "$state.png" -gravity center -crop 1x1+0+0 -depth 8 txt:- |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F)
[ "$centre" = "$(colour_of 次)" ] || fail "the page shows $centre, not 次 ($(colour_of 次))"
cp "$state.png" "${TMPDIR:-/tmp}/yomiban-hall-page.png" 2>/dev/null || true

stop_chromium
kill "$relay_pid" 2>/dev/null || true
close_program
cat "$work/guard.log"
echo "the flooding socket: $(cat "$work/flood.log")"
echo "1 passed, 0 failed"
