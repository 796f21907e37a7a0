#!/usr/bin/env bash
# The hall pages in step with the picture box: the real program under Xvfb
# serves on 127.0.0.1, three pages in headless Chromium (as in
# tests/e2e/hall_pages.sh) watch the benchmark's card (105 frames) at 105 ms,
# and screen_probe reads a pixel of the picture box every 0.25 ms, with the
# monotonic clock, which is the program's clock. Each page reports every frame
# it put on screen with the requestAnimationFrame time on its estimate of the
# program's clock (window.yomibanShown); bench/hall_sync.py pairs them frame by
# frame with the probe's onsets, and measures each page's true clock offset
# through DevTools before and after each card.
#
# Why 105 ms: a page shows a frame at one of its display refreshes (60 Hz in
# headless Chromium), and 100 ms is exactly six refreshes, so every frame of a
# card at 100 ms would fall at the same point between two refreshes and a card
# would measure that one point. At 105 ms each frame falls 0.3 refresh further
# on, and one card samples ten points spread evenly over the refresh.
#
# Prints table rows, each the median of RUNS cards, for each profile of the
# network between the pages and the program: loopback, or a hall's Wi-Fi as
# bench/wifi_relay.py plays it (lan, wifi, power-saving, lossy).
#
# Usage: bench/hall_sync.sh BUILD_FOLDER [RUNS]
#   YOMIBAN_HALL_PROFILES the profiles, in turn ("loopback")
#   YOMIBAN_HALL_PAGES    how many pages (3)
#   YOMIBAN_HALL_SPEED    the card's speed in ms (105)
#   YOMIBAN_HALL_LEAD     先読み, the lead in ms (the program's default)
#   YOMIBAN_BENCH_KEEP    a folder to keep the raw records in
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
pages=${YOMIBAN_HALL_PAGES:-3}
speed=${YOMIBAN_HALL_SPEED:-105}
profiles=${YOMIBAN_HALL_PROFILES:-loopback}
for profile in $profiles; do
    case $profile in
    loopback | lan | wifi | power-saving | lossy) ;;
    *) echo "bench/hall_sync.sh: unknown profile $profile" >&2; exit 2 ;;
    esac
done
here=$(dirname "$(realpath "$0")")
source "$here/../tests/e2e/xvfb_session.sh"

bench="$build/bench/yomiban_bench"
probe="$build/bench/screen_probe"
program="$work/program"
results="$work/results"
mkdir -p "$program" "$results"
cp "$build/app/yomiban" "$program/yomiban"
"$bench" pictures "$program/50"
"$bench" colours >"$results/colours.txt" 2>/dev/null

pages_pid=""
probe_pid=""
stop_helpers() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null || true
    cleanup
}
trap stop_helpers EXIT

if [ -n "${YOMIBAN_HALL_LEAD:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/yomiban"
    printf '[hall]\nleadMs=%d\n' "$YOMIBAN_HALL_LEAD" >"$XDG_CONFIG_HOME/yomiban/yomiban.conf"
fi
port=$((20000 + RANDOM % 20000))
devtools=$((port + 1))

start_xvfb
cut -d' ' -f1 /proc/loadavg >>"$results/load"
YOMIBAN_RHYTHM_LOG="$results/rhythm.log" start_program "$program/yomiban" --serve "127.0.0.1:$port"
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done
curl -s -o /dev/null "http://127.0.0.1:$port/" || fail "the hall server did not answer"

relay_pid=""
stop_relay() {
    [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
    relay_pid=""
}
trap 'stop_relay; stop_helpers' EXIT

wait_state() {
    for _ in $(seq 1200); do
        grep -qx "$1" "$folder/state" && return 0
        kill -0 "$pages_pid" 2>/dev/null || fail "the pages ended: $(cat "$work/pages.log")"
        sleep 0.1
    done
    fail "the pages never said $1: $(cat "$work/pages.log")"
}
frames_logged() {
    [ -f "$results/rhythm.log" ] && wc -l <"$results/rhythm.log" || echo 0
}

# The monotonic clock (the program's and the probe's) read on request, for
# the time of each click: a line in, the time in nanoseconds out.
coproc clock {
    exec /usr/bin/python3 -u -c 'import sys, time
for _ in sys.stdin: print(time.clock_gettime_ns(time.CLOCK_MONOTONIC))'
}

click 616 145 # the speed box
xdotool key ctrl+a
xdotool type "$speed"
cards=0
for profile in $profiles; do
    folder="$results/$profile"
    mkdir -p "$folder"
    : >"$folder/state"
    url="http://127.0.0.1:$port/"
    if [ "$profile" != loopback ]; then
        # The pages reach the program through the relay, which ends by itself.
        relay=$((port + 2))
        /usr/bin/python3 "$here/wifi_relay.py" "$relay" "$port" "$profile" \
            $((runs * (105 * speed / 1000 + 60) + 120)) >"$work/relay.log" 2>&1 &
        relay_pid=$!
        for _ in $(seq 50); do
            curl -s -o /dev/null "http://127.0.0.1:$relay/" && break
            sleep 0.1
        done
        url="http://127.0.0.1:$relay/"
    fi
    start_chromium "$devtools" --window-size=390,844
    /usr/bin/python3 "$here/hall_sync.py" watch "$devtools" "$url" "$pages" "$runs" "$folder" \
        >"$work/pages.log" 2>&1 &
    pages_pid=$!
    first_card=$cards
    for run in $(seq "$runs"); do
        wait_state "ready $run"
        [ "$run" -gt 1 ] && cut -d' ' -f1 /proc/loadavg >>"$results/load"
        "$probe" "$((box_left + 60))" "$((box_top + 60))" 250 >"$folder/run-$run.probe" &
        probe_pid=$!
        sleep 0.3
        echo >&"${clock[1]}"
        read -r clicked <&"${clock[0]}"
        if [ "$cards" -eq 0 ]; then
            click 548 144 # テスト
        else
            xdotool key F7 # もう一度
        fi
        echo >&"${clock[1]}"
        read -r sent <&"${clock[0]}"
        echo "$clicked $sent" >"$folder/run-$run.click"
        cards=$((cards + 1))
        deadline=$((SECONDS + 105 * speed / 1000 + 20))
        while [ "$(frames_logged)" -lt $((cards * 105)) ]; do
            [ $SECONDS -le $deadline ] || fail "card $cards did not end"
            sleep 0.2
        done
        sleep 0.5
        kill -TERM "$probe_pid"
        wait "$probe_pid" || true
        probe_pid=""
        echo "done $run" >>"$folder/state"
    done
    wait "$pages_pid" || fail "the pages failed: $(cat "$work/pages.log")"
    pages_pid=""
    stop_chromium
    stop_relay
    # This profile's cards in the window's rhythm log.
    sed -n "$((first_card * 105 + 1)),$((cards * 105))p" "$results/rhythm.log" >"$folder/rhythm.log"
    /usr/bin/python3 "$here/hall_sync.py" stats "$folder" "$results/colours.txt" "$runs" "$speed" \
        "$profile"
done

[ -n "${YOMIBAN_BENCH_KEEP:-}" ] && cp -r "$results" "$YOMIBAN_BENCH_KEEP"
echo "load average (1 min) when each hall card began: $(sort -n "$results/load" | tr '\n' ' ')"
