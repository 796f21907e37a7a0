#!/usr/bin/env bash
# How long the test command takes, and whether it holds with other work on the
# machine: clones the committed tree into a temporary folder and runs
# scripts/test.sh there, as CI does, a number of times in a row.
#
#   bench/test_run.sh [--busy] [RUNS]
#
# --busy keeps one CPU-bound process at normal priority beside every run (a
# shell loop, ended with the run). Prints a row per run: its time, whether it
# passed, and when each phase started. Logs stay in build/test-runs/.
set -euo pipefail
cd "$(dirname "$0")/.."
busy=""
runs=1
while [ $# -gt 0 ]; do
    case $1 in
    --busy) busy=yes; shift ;;
    [0-9]*) runs=$1; shift ;;
    *) echo "bench/test_run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
logs=$PWD/build/test-runs
mkdir -p "$logs"
source=$PWD
# Every run of a batch tests the commit that was checked out when it started,
# so work committed meanwhile does not change what the later runs test.
commit=$(git rev-parse HEAD)

echo "commit $(git rev-parse --short "$commit")"
echo "| run | load beside it | time | result | phases (s into the run) |"
echo "|---|---|---|---|---|"
for run in $(seq "$runs"); do
    clone=$(mktemp -d)
    git clone -q "$source" "$clone/yomiban"
    git -C "$clone/yomiban" checkout -q --detach "$commit"
    spinner=""
    if [ -n "$busy" ]; then
        # Bounded: a run that hangs still ends its load after two hours.
        timeout 7200 sh -c 'while :; do :; done' &
        spinner=$!
    fi
    log="$logs/run-$run.log"
    start=$SECONDS
    status=0
    (cd "$clone/yomiban" && CI=true bash .ci/run) >"$log" 2>&1 </dev/null || status=$?
    took=$((SECONDS - start))
    [ -n "$spinner" ] && { kill "$spinner" 2>/dev/null || true; wait "$spinner" 2>/dev/null || true; }
    phases=$(grep -o '^== [a-z-]* ([0-9]* s' "$log" | sed 's/^== //; s/ (/ /; s/ s$//' | paste -sd, - | sed 's/,/, /g')
    result=passed
    [ "$status" -eq 0 ] || result="failed (exit $status; see $log)"
    load=none
    [ -n "$busy" ] && load="one busy process"
    echo "| $run | $load | $((took / 60)) min $((took % 60)) s | $result | $phases |"
    rm -rf "$clone"
done
