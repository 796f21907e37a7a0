#!/usr/bin/env bash
# The rhythm through the X server: the real program under Xvfb plays the
# benchmark's card (105 frames of solid colours, pictures of the shipped size
# and format) at 20, 100 and 500 ms at both presets, while a probe outside it
# (screen_probe) reads one pixel of the picture box every 0.25 ms. The window
# logs, for every frame, when it was due and when its paint was done
# (YOMIBAN_RHYTHM_LOG): the in-app figures come from the same plays. The
# reference is the same window with Qt's coarse timer (yomiban_bench show).
# All of it idle, then with a busy process pinned to the second core and the
# program to the first.
#
# Then what a laptop does to it: the program stopped (SIGSTOP, then SIGCONT)
# for 150, 450 and 700 ms at a quarter, half and three quarters of each card,
# at 100, 300 and 500 ms ("stall"); and a card at 20, 100 and 500 ms beside two
# busy processes at normal priority, on any core, for the length of the card
# ("busyhost"). Both at 800×600 with the program's own timer only. Their rows
# add the frames after which the schedule went on from a late frame
# (re-anchors), the shortest time a frame was on screen as the probe saw it and
# the frames on screen for less than half their interval.
#
# Prints table rows, each the median of RUNS runs.
#
# Usage: bench/screen_rhythm.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
source "$(dirname "$0")/../tests/e2e/xvfb_session.sh"

bench="$build/bench/yomiban_bench"
probe="$build/bench/screen_probe"
stall_program="$build/bench/stall_program"
program="$work/program"
results="$work/results"
mkdir -p "$program" "$results"
# The program folder is where the executable lives.
cp "$build/app/yomiban" "$program/yomiban"
"$bench" pictures "$program/50"

busy_pids=()
probe_pid=""
stall_pid=""
stop_busy() {
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    busy_pids=()
}
# busy COUNT [PROGRAM...]: COUNT processes that keep a core busy.
busy() {
    local count=$1
    shift
    for _ in $(seq "$count"); do
        "$@" bash -c 'while :; do :; done' &
        busy_pids+=($!)
    done
}
stop_helpers() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    # Ended early, stall_program lets the program go on.
    [ -n "$stall_pid" ] && kill "$stall_pid" 2>/dev/null || true
    stop_busy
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

# stall_card SPEED FILE: stops the program for 150, 450 and 700 ms at about a
# quarter, half and three quarters of a card at SPEED, in the background, and
# adds when each stop began and ended to FILE.
stall_card() {
    local quarter=$((105 * $1 / 4))
    "$stall_program" "$app_pid" "$quarter" 150 $((quarter - 150)) 450 $((quarter - 450)) 700 \
        >>"$2" &
    stall_pid=$!
}

# play CONDITION PRESET TIMER RUN SPEED...
play() {
    local condition=$1 preset=$2 timer=$3 run=$4
    shift 4
    local speeds=("$@")
    local name="$results/$condition-$preset-$timer-$run"
    echo "${speeds[*]}" >"$name.speeds"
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
    for speed in "${speeds[@]}"; do
        # shellcheck disable=SC2086
        client_click ${speed_box[$preset]}
        xdotool key ctrl+a
        xdotool type "$speed"
        if [ "$condition" = busyhost ]; then
            busy 2
        fi
        if [ $cards -eq 0 ]; then
            # shellcheck disable=SC2086
            client_click ${test_button[$preset]}
        else
            xdotool key F7 # もう一度 reads the card again at the typed speed
        fi
        if [ "$condition" = stall ]; then
            stall_card "$speed" "$name.stalls"
        fi
        cards=$((cards + 1))
        local deadline=$((SECONDS + 105 * speed / 1000 + 15))
        while [ "$(frames_logged "$name.log")" -lt $((cards * 105)) ]; do
            [ $SECONDS -le $deadline ] || fail "card $cards at $speed ms did not end ($name)"
            sleep 0.2
        done
        if [ -n "$stall_pid" ]; then
            wait "$stall_pid" || fail "stall_program failed ($name)"
            stall_pid=""
        fi
        if [ "$condition" = busyhost ]; then
            stop_busy
        fi
        sleep 0.3
    done
    kill -TERM "$probe_pid"
    wait "$probe_pid" || true
    probe_pid=""
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# A shorter look, e.g. while working on it: YOMIBAN_BENCH_CONDITIONS="idle stall"
# YOMIBAN_BENCH_PRESETS=800 YOMIBAN_BENCH_TIMERS=precise YOMIBAN_BENCH_SPEEDS="100 300".
# The stalls and the busy host are played at 800×600 with the program's own
# timer unless YOMIBAN_BENCH_PRESETS says otherwise.
for condition in ${YOMIBAN_BENCH_CONDITIONS:-idle busy stall busyhost}; do
    presets=${YOMIBAN_BENCH_PRESETS:-800 1024}
    timers=${YOMIBAN_BENCH_TIMERS:-precise coarse}
    card_speeds=${YOMIBAN_BENCH_SPEEDS:-20 100 500}
    case $condition in
    idle) ;;
    busy) busy 1 taskset -c 1 ;;
    stall)
        presets=${YOMIBAN_BENCH_PRESETS:-800}
        timers=precise
        card_speeds=${YOMIBAN_BENCH_SPEEDS:-100 300 500}
        ;;
    busyhost)
        presets=${YOMIBAN_BENCH_PRESETS:-800}
        timers=precise
        ;;
    *) fail "unknown condition $condition (idle, busy, stall or busyhost)" ;;
    esac
    for run in $(seq "$runs"); do
        for preset in $presets; do
            for timer in $timers; do
                # shellcheck disable=SC2086
                play "$condition" "$preset" "$timer" "$run" $card_speeds
            done
        done
    done
    stop_busy
done

[ -n "${YOMIBAN_BENCH_KEEP:-}" ] && cp -r "$results" "$YOMIBAN_BENCH_KEEP"
"$bench" rhythm-stats "$results"
for condition in idle busy stall busyhost; do
    [ -f "$results/load-$condition" ] || continue
    echo "load average (1 min) when each $condition play began: $(sort -n "$results/load-$condition" | tr '\n' ' ')"
done
