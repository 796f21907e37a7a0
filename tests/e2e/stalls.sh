#!/usr/bin/env bash
# A laptop that stops for a moment mid-card (another program, the disk or the
# power manager takes it), and a busy one: the real program under Xvfb is
# stopped with SIGSTOP for 150, 450 and 700 ms during a card at 100 ms and at
# 300 ms, then reads a card beside two busy processes. A probe outside the
# program must see every frame of each card in order, each for at least half
# its interval, and the rhythm log must mark the frames after which the
# schedule went on from a late frame.
#
# Usage: stalls.sh PATH_TO_YOMIBAN PATH_TO_FRAME_PROBE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
probe=$2

cp "$1" "$work/yomiban"
mkdir "$work/50"
# あいうえおかきくけこさし in Shift_JIS: twelve morae, thirty frames.
printf '\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\x82\xb3\x82\xb5\r\n' >"$work/deck.krt"
"$probe" pictures "$work/50" "$work/deck.krt"

busy_pids=()
stop_busy() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    busy_pids=()
}
trap 'stop_busy; cleanup' EXIT

start_xvfb
export YOMIBAN_RHYTHM_LOG="$work/rhythm.log"
start_program "$work/yomiban"
wait_for_colour "$(printf '#%06X' "$(awk '$2 == "題" { print $1 }' "$work/50/colours.txt")")" \
    10 12 12 "the title picture"

# set_speed MS: types the speed into the speed box.
set_speed() {
    click 616 145
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
}

seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# Stops the program for each given time (ms), after the given pause (ms):
# stall PAUSE STOP [PAUSE STOP...]
stall() {
    while [ $# -ge 2 ]; do
        sleep "$(seconds "$1")"
        kill -STOP "$app_pid"
        sleep "$(seconds "$2")"
        kill -CONT "$app_pid"
        shift 2
    done
}

# read_card DESCRIPTION SPEED KEY [STALLS...]: reads the card with KEY, stalls
# the program as given meanwhile, and checks every frame from the screen.
read_card() {
    local description=$1 speed=$2 key=$3
    shift 3
    local logged
    logged=$( [ -f "$work/rhythm.log" ] && wc -l <"$work/rhythm.log" || echo 0)
    "$probe" watch "$work/50" 30 次 0:$((box_left + 12)):$((box_top + 12)) \
        >"$work/frames.txt" 2>"$work/probe.log" &
    local probe_pid=$!
    sleep 0.3
    xdotool key "$key"
    stall "$@"
    wait "$probe_pid" || fail "$description: the card did not end: $(cat "$work/probe.log")"
    "$probe" check-card "$work/deck.krt" "$work/frames.txt" 0 "$speed" >>"$work/probe.log" 2>&1 ||
        fail "$description: not every frame was seen for half its interval ($(cat "$work/probe.log"))"
    # The log is written when the card ends.
    for _ in $(seq 50); do
        [ "$(wc -l <"$work/rhythm.log")" -ge $((logged + 30)) ] && break
        sleep 0.1
    done
    reanchored=$(tail -n +$((logged + 1)) "$work/rhythm.log" | grep -c ' R$' || true)
    echo "$description: $(tail -1 "$work/probe.log"); $reanchored frames re-anchored"
}

set_speed 100
load_deck "$work/deck.krt"
click 584 396 # 札をきる
sleep 0.3
read_card "100 ms, stopped for 150, 450 and 700 ms" 100 F1 600 150 500 450 400 700
[ "$reanchored" -ge 3 ] || fail "the rhythm log marks $reanchored re-anchored frames after three stalls"

set_speed 300
read_card "300 ms, stopped for 150, 450 and 700 ms" 300 F7 1500 150 1500 450 1500 700
[ "$reanchored" -ge 2 ] || fail "the rhythm log marks $reanchored re-anchored frames after stalls of 450 and 700 ms"

set_speed 100
for _ in 1 2; do
    bash -c 'while :; do :; done' &
    busy_pids+=($!)
done
read_card "100 ms beside two busy processes" 100 F7
stop_busy

close_program
echo "1 passed, 0 failed"
