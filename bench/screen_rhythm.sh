#!/usr/bin/env bash
# The rhythm through the X server: the real program under Xvfb plays the
# benchmark's card (105 frames of solid colours, pictures of the shipped size
# and format) at 20, 100 and 500 ms at both presets, while a probe outside it
# (screen_probe) reads one pixel of the picture box every 0.25 ms. The window
# logs, for every frame, when it was due and when its paint was done
# (YOMIBAN_RHYTHM_LOG): the in-app figures come from the same plays. The
# reference is the same window with Qt's coarse timer (yomiban_bench show).
# All of it idle, then with a busy process pinned to the second core and the
# program to the first. Prints table rows, each the median of RUNS runs.
#
# Usage: bench/screen_rhythm.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
source "$(dirname "$0")/../tests/e2e/xvfb_session.sh"

bench="$build/bench/yomiban_bench"
probe="$build/bench/screen_probe"
program="$work/program"
results="$work/results"
mkdir -p "$program" "$results"
# The program folder is where the executable lives.
cp "$build/app/yomiban" "$program/yomiban"
"$bench" pictures "$program/50"

busy_pid=""
probe_pid=""
stop_helpers() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null || true
    cleanup
}
trap stop_helpers EXIT

start_xvfb

# Client-area positions (pixels) of the speed box and テスト at each preset.
declare -A speed_box=([800]="616 145" [1024]="833 145")
declare -A test_button=([800]="548 144" [1024]="765 144")

client_click() {
    xdotool mousemove "$((X + $1))" "$((Y + menu + $2))" click 1
}

frames_logged() {
    [ -f "$1" ] && wc -l <"$1" || echo 0
}

# play CONDITION PRESET TIMER RUN
play() {
    local condition=$1 preset=$2 timer=$3 run=$4
    local name="$results/$condition-$preset-$timer-$run"
    local pin=()
    [ "$condition" = busy ] && pin=(taskset -c 0)
    # Other work on the machine shows in the load average.
    cut -d' ' -f1 /proc/loadavg >>"$results/load-$condition"
    if [ "$timer" = precise ]; then
        YOMIBAN_RHYTHM_LOG="$name.log" "${pin[@]}" "$program/yomiban" >"$work/app.log" 2>&1 &
    else
        YOMIBAN_RHYTHM_LOG="$name.log" QT_QPA_PLATFORM=xcb "${pin[@]}" "$bench" show "$program" \
            >"$work/app.log" 2>&1 &
    fi
    app_pid=$!
    local window
    window=$(find_window --all --onlyvisible --pid "$app_pid" --name 'for Windows') ||
        fail "the window did not appear"
    xdotool windowfocus "$window"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The client area is 528 pixels high below the menu bar at 800×600.
    menu=$((HEIGHT - 528))
    if [ "$preset" = 1024 ]; then
        xdotool key alt+e
        sleep 0.3
        xdotool key v
        sleep 0.3
        xdotool key x
        sleep 0.5
    fi
    "$probe" "$((X + 8 + 60))" "$((Y + menu + 8 + 60))" 250 >"$name.probe" &
    probe_pid=$!
    sleep 0.3
    local cards=0
    for speed in 20 100 500; do
        # shellcheck disable=SC2086
        client_click ${speed_box[$preset]}
        xdotool key ctrl+a
        xdotool type "$speed"
        if [ $cards -eq 0 ]; then
            # shellcheck disable=SC2086
            client_click ${test_button[$preset]}
        else
            xdotool key F7 # もう一度 reads the card again at the typed speed
        fi
        cards=$((cards + 1))
        local deadline=$((SECONDS + 105 * speed / 1000 + 15))
        while [ "$(frames_logged "$name.log")" -lt $((cards * 105)) ]; do
            [ $SECONDS -le $deadline ] || fail "card $cards at $speed ms did not end ($name)"
            sleep 0.2
        done
        sleep 0.3
    done
    kill -TERM "$probe_pid"
    wait "$probe_pid" || true
    probe_pid=""
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# A shorter look, e.g. while working on it: YOMIBAN_BENCH_CONDITIONS=idle
# YOMIBAN_BENCH_PRESETS=800 YOMIBAN_BENCH_TIMERS=precise.
for condition in ${YOMIBAN_BENCH_CONDITIONS:-idle busy}; do
    if [ "$condition" = busy ]; then
        taskset -c 1 bash -c 'while :; do :; done' &
        busy_pid=$!
    fi
    for run in $(seq "$runs"); do
        for preset in ${YOMIBAN_BENCH_PRESETS:-800 1024}; do
            for timer in ${YOMIBAN_BENCH_TIMERS:-precise coarse}; do
                play "$condition" "$preset" "$timer" "$run"
            done
        done
    done
    if [ -n "$busy_pid" ]; then
        kill "$busy_pid"
        wait "$busy_pid" 2>/dev/null || true
        busy_pid=""
    fi
done

[ -n "${YOMIBAN_BENCH_KEEP:-}" ] && cp -r "$results" "$YOMIBAN_BENCH_KEEP"
"$bench" rhythm-stats "$results"
for condition in idle busy; do
    [ -f "$results/load-$condition" ] || continue
    echo "load average (1 min) when each $condition play began: $(sort -n "$results/load-$condition" | tr '\n' ' ')"
done
