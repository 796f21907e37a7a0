#!/usr/bin/env bash
# How far apart a frame reaches the two windows: the real program under Xvfb
# with two screens, the display window full screen on the second, a card of
# 50 morae (105 frames) at 20 ms; one probe outside the program watches a pixel
# of the picture box and one of the display window in turn, with one clock.
# Prints a row of bench/run's table: the onset difference p50/p99/max over RUNS
# cards, against the probe's own resolution (the time one look at both takes).
#
# Usage: bench/display_sync.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$1
runs=${2:-5}
source "$(dirname "$0")/../tests/e2e/xvfb_session.sh"
probe=$build/bench/bench_frame_probe
two=$build/bench/two_screen_probe

cp "$build/app/yomiban" "$work/yomiban"
mkdir "$work/50"
card=""
for _ in $(seq 5); do card+=$'\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1'; done
printf '%s\r\n' "$card" >"$work/deck.krt" # あいうえおかきくけこ, five times
"$probe" pictures "$work/50" "$work/deck.krt"
colour_hex() { printf '%06X' "$(awk -v name="$1" '$2 == name { print $1 }' "$work/50/colours.txt")"; }

start_xvfb -screen 1 800x600x24
start_program "$work/yomiban"
wait_for_colour "#$(colour_hex 題)" 10 12 12 "the title picture"
open_display_window
sleep 0.3
click 616 145
xdotool key ctrl+a
xdotool type --delay 30 "20"
load_deck "$work/deck.krt"

for run in $(seq "$runs"); do
    click 584 396 # 札をきる
    sleep 0.3
    "$two" "$DISPLAY.0" $((box_left + 12)) $((box_top + 12)) "$DISPLAY.1" 100 20 20 \
        "$(colour_hex 次)" >"$work/run$run.txt" &
    probe_pid=$!
    sleep 0.3
    xdotool key F1
    wait "$probe_pid" || fail "run $run: the card did not reach 次 on both screens"
    sleep 0.3
    xdotool key alt+f
    sleep 0.2
    xdotool key r # リセット
    sleep 0.3
done
close_program

# Pair the k-th change of one screen with the k-th of the other, card by card.
for run in $(seq "$runs"); do
    awk '$1 == "0" || $1 == "1" { seen[$1, ++count[$1]] = $2 }
        END {
            n = count[0] < count[1] ? count[0] : count[1]
            for (k = 2; k <= n; ++k) { d = seen[1, k] - seen[0, k]; if (d < 0) d = -d; print d / 1e6 }
        }' "$work/run$run.txt"
done | sort -n >"$work/differences.txt"
# The probe's resolution: the time one look at both screens took.
resolution=$(awk '$1 == "#" { looks += $3; time += $4 } END { printf "%.3f", time / looks / 1e6 }' "$work"/run*.txt)
frames=$(wc -l <"$work/differences.txt")
pick() { awk -v p="$1" -v n="$frames" 'NR == int(p * (n - 1)) + 1 { print; exit }' "$work/differences.txt"; }
p50=$(pick 0.5)
p99=$(pick 0.99)
max=$(tail -1 "$work/differences.txt")
met=$(awk -v p="$p99" 'BEGIN { print (p <= 1.0) ? "yes" : "NO" }')
printf '| 5. display window against the picture box, through the X server: onset difference p50 / p99 / max (%d frames, %d cards) | %.3f / %.3f / %.3f ms | %s ms (one look at both screens) | – | p99 ≤ 1 ms | %s |\n' \
    "$frames" "$runs" "$p50" "$p99" "$max" "$resolution" "$met"
