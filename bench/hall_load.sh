#!/usr/bin/env bash
# The hall server under load: the real program under Xvfb serving on
# 127.0.0.1 reads the benchmark's card (105 frames) at 20 and 100 ms, once
# with nobody watching and once with 200 viewers connected over loopback
# (hall_viewers: each asks the program's clock as a page does and counts the
# frames announced to it). A probe outside the program reads a pixel of the
# picture box as bench/screen_rhythm.sh does, and the window writes its rhythm
# log, so the main window's rhythm with and without the viewers is measured
# the same way as the idle rhythm. Alongside: the program's resident memory
# (VmRSS) before and after the viewers connect and after the cards, and its
# CPU time over the cards (the sum over its threads of /proc/PID/task/*/schedstat).
#
# In a hall the viewers are the players' phones; here they run on the same two
# cores as the program, Xvfb and the probe, and their own work (reading 200
# sockets) would take the cores from the program's ticks. So they run at nice
# 19: they still get every core the program does not want, and a woken tick
# takes the core back at once. Their CPU time over the cards is reported
# beside the program's. YOMIBAN_HALL_VIEWERS_NICE=0 lets them compete as
# equals.
#
# Prints table rows, each the median of RUNS runs (a run is one play without
# viewers and one with them, in turn).
#
# Usage: bench/hall_load.sh BUILD_FOLDER [RUNS]
#   YOMIBAN_HALL_VIEWERS   how many viewers (200)
#   YOMIBAN_HALL_SPEEDS    the speeds of the cards ("20 100")
#   YOMIBAN_HALL_VIEWERS_NICE  the viewers' niceness (19)
#   YOMIBAN_HALL_FLOOD     connections that flood the server beside the viewers
#                          (bench/hall_flood.cpp: page messages as fast as they
#                          can, reopened whenever closed) (0)
#   YOMIBAN_HALL_FLOOD_NICE  the flooders' niceness (19: in a hall the flood's
#                          own work is on another device, as the viewers' is;
#                          0 lets them take this machine's cores as equals)
#   YOMIBAN_BENCH_KEEP     a folder to keep the raw records in
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
viewer_count=${YOMIBAN_HALL_VIEWERS:-200}
speeds=${YOMIBAN_HALL_SPEEDS:-20 100}
viewers_nice=${YOMIBAN_HALL_VIEWERS_NICE:-19}
flood_count=${YOMIBAN_HALL_FLOOD:-0}
flood_nice=${YOMIBAN_HALL_FLOOD_NICE:-19}
source "$(dirname "$0")/../tests/e2e/xvfb_session.sh"

bench="$build/bench/yomiban_bench"
probe="$build/bench/screen_probe"
viewers="$build/bench/hall_viewers"
flood="$build/bench/hall_flood"
program="$work/program"
results="$work/results"
mkdir -p "$program" "$results"
cp "$build/app/yomiban" "$program/yomiban"
"$bench" pictures "$program/50"

probe_pid=""
viewers_pid=""
flood_pid=""
stop_helpers() {
    [ -n "$viewers_pid" ] && kill "$viewers_pid" 2>/dev/null || true
    [ -n "$flood_pid" ] && kill "$flood_pid" 2>/dev/null || true
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    cleanup
}
trap stop_helpers EXIT

start_xvfb
# A port of this run's own, away from the program's default.
port=$((20000 + RANDOM % 20000))

frames_logged() {
    [ -f "$1" ] && wc -l <"$1" || echo 0
}
rss_kib() {
    awk '$1 == "VmRSS:" { print $2 }' "/proc/$app_pid/status"
}
# A process's CPU time so far, in nanoseconds, over all its threads: cpu_ns PID
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'
}
# The same for the program's GUI thread alone, where the ticks run (the server has a
# thread of its own).
gui_cpu_ns() {
    awk '{ print $1 }' "/proc/$app_pid/task/$app_pid/schedstat"
}
wait_for_server() {
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
        sleep 0.1
    done
    fail "the hall server did not answer on port $port"
}

# play CONDITION RUN: with (viewers) or without.
play() {
    local condition=$1 run=$2
    local name="$results/$condition-800-precise-$run"
    echo "$speeds" >"$name.speeds"
    cut -d' ' -f1 /proc/loadavg >>"$results/load-$condition"
    YOMIBAN_RHYTHM_LOG="$name.log" "$program/yomiban" --serve "127.0.0.1:$port" \
        >"$work/app.log" 2>&1 &
    app_pid=$!
    app_is_child=yes
    local window
    window=$(find_window --all --onlyvisible --pid "$app_pid" --name 'for Windows') ||
        fail "the window did not appear"
    xdotool windowfocus "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    menu=$((HEIGHT - 528))
    wait_for_server
    sleep 1
    echo "rss_before $(rss_kib)" >"$name.usage"
    if [ "$condition" = with ]; then
        # Bounded in time whatever happens here: it ends by itself.
        nice -n "$viewers_nice" "$viewers" "ws://127.0.0.1:$port/ws" "$viewer_count" 300 \
            >"$name.viewers" &
        viewers_pid=$!
        for _ in $(seq 300); do
            grep -q '^ready' "$name.viewers" && break
            kill -0 "$viewers_pid" 2>/dev/null || fail "the viewers ended early: $(cat "$name.viewers")"
            sleep 0.1
        done
        grep -q '^ready' "$name.viewers" || fail "the viewers did not all connect"
        if [ "$flood_count" -gt 0 ]; then
            nice -n "$flood_nice" "$flood" "ws://127.0.0.1:$port/ws" "$flood_count" 300 \
                >"$name.flood" &
            flood_pid=$!
        fi
        # Their first clock questions answered.
        sleep 1
    fi
    echo "rss_connected $(rss_kib)" >>"$name.usage"
    "$probe" "$((X + 8 + 60))" "$((Y + menu + 8 + 60))" 250 >"$name.probe" &
    probe_pid=$!
    sleep 0.3
    local cpu_before gui_before viewers_before=0 cards=0
    cpu_before=$(cpu_ns "$app_pid")
    gui_before=$(gui_cpu_ns)
    [ -n "$viewers_pid" ] && viewers_before=$(cpu_ns "$viewers_pid")
    for speed in $speeds; do
        xdotool mousemove "$((X + 616))" "$((Y + menu + 145))" click 1
        xdotool key ctrl+a
        xdotool type "$speed"
        if [ $cards -eq 0 ]; then
            xdotool mousemove "$((X + 548))" "$((Y + menu + 144))" click 1 # テスト
        else
            xdotool key F7 # もう一度
        fi
        cards=$((cards + 1))
        local deadline=$((SECONDS + 105 * speed / 1000 + 15))
        while [ "$(frames_logged "$name.log")" -lt $((cards * 105)) ]; do
            [ $SECONDS -le $deadline ] || fail "card $cards at $speed ms did not end ($name)"
            sleep 0.2
        done
        sleep 0.3
    done
    echo "cpu_ns $(($(cpu_ns "$app_pid") - cpu_before))" >>"$name.usage"
    echo "gui_cpu_ns $(($(gui_cpu_ns) - gui_before))" >>"$name.usage"
    [ -n "$viewers_pid" ] &&
        echo "viewers_cpu_ns $(($(cpu_ns "$viewers_pid") - viewers_before))" >>"$name.usage"
    echo "frames $(frames_logged "$name.log")" >>"$name.usage"
    echo "rss_after $(rss_kib)" >>"$name.usage"
    kill -TERM "$probe_pid"
    wait "$probe_pid" || true
    probe_pid=""
    if [ -n "$flood_pid" ]; then
        kill -TERM "$flood_pid"
        wait "$flood_pid" || true
        flood_pid=""
        tr '\n' ' ' <"$name.flood" >&2
        echo >&2
    fi
    if [ -n "$viewers_pid" ]; then
        kill -TERM "$viewers_pid"
        wait "$viewers_pid" || true
        viewers_pid=""
    fi
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

for run in $(seq "$runs"); do
    play without "$run"
    play with "$run"
done

[ -n "${YOMIBAN_BENCH_KEEP:-}" ] && cp -r "$results" "$YOMIBAN_BENCH_KEEP"
"$bench" hall-load-stats "$results" "$viewer_count" "$viewers_nice"
for condition in without with; do
    echo "load average (1 min) when each hall play $condition viewers began: $(sort -n "$results/load-$condition" | tr '\n' ' ')"
done
