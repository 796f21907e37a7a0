#!/usr/bin/env bash
# The probe's own judgement, on sightings written down: a frame it missed is
# its doing only when its gaps had room for it. A missed frame between two of
# the picture it was looking at needs no gap of its own for those two, since
# a look at either shows the same picture. The recorded game is one whose
# 、 ら 、 was seen as 、 with 4.7 ms of gaps, room for ら alone.
#
# Usage: probe_judgement.sh PATH_TO_FRAME_PROBE PATH_TO_HYAKUNIN_ISSHU_DECK
set -euo pipefail
probe=$1
deck=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

printf 'かきく\n' >"$work/deck.krt"
# Seen: 、 壱 弐 、 か 、 く 、 次, where the card is 、 壱 弐 、 か 、 き 、 く 、 次:
# き missed while 、 was on screen, with GAPS ms of the probe's gaps before く.
sightings() {
    printf '0\tX\t0\t0\t0\n'
    printf '0\t%s\t%s\t0.1\t%s\n' 、 10 0 壱 20 0 弐 40 0 、 50 0 か 60 0 、 70 0 く 80 "$1" 、 90 0 次 100 0
}
# GAPS  judged  (interval 10 ms: き needs 5 ms of them)
while read -r gaps expected; do
    sightings "$gaps" >"$work/seen.txt"
    if "$probe" check-card "$work/deck.krt" "$work/seen.txt" 0 10 >/dev/null 2>&1; then
        judged=pass
    else
        judged=fail
    fi
    [[ $judged == "$expected" ]] || fail "き missed within $gaps ms of gaps: judged $judged, not $expected"
done <<'TABLE'
0 fail
4.9 fail
5.1 pass
TABLE

xz -dc "$(dirname "$0")/fixtures/competitive-game-5ms.sightings.xz" >"$work/game.txt"
"$probe" check-competitive "$deck" "$work/game.txt" 5 >/dev/null ||
    fail "a recorded competitive game whose missed frames all fit in the probe's gaps was judged wrong"
echo "the probe judges missed frames by the room in its gaps"
