#!/usr/bin/env bash
# Takes the README's screenshot: the reader under Xvfb, paused on a mora of a
# Hyakunin Isshu card. Writes docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
source tests/e2e/xvfb_session.sh

start_xvfb
start_program build/default/app/yomiban
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
load_deck "hyakunin-isshu.krt"
click 584 396 # 札をきる
sleep 0.3
xdotool key F1
# 始, then the blank, the two beats and the blank: the first mora comes 2.5 s later.
sleep 2.8
xdotool key shift+F9
sleep 0.3
mkdir -p docs
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/screenshot.png
close_program
echo "wrote docs/screenshot.png"
