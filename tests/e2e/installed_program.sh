#!/usr/bin/env bash
# Installs the build into a temporary prefix, then runs the installed program
# on a real X server: it must find its pictures (the title picture's
# background) and start the file dialog in its decks folder (a deck loaded by
# its bare file name), and read a card to its last picture.
#
# Usage: installed_program.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"

prefix="$work/prefix"
cmake --install "$1" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
for file in bin/yomiban lib/yomiban/yomiban lib/yomiban/50/題.bmp lib/yomiban/50/TEST.krt \
    share/yomiban/decks/hyakunin-isshu.krt share/yomiban/decks/iroha-edo.krt; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done

start_xvfb
start_program "$prefix/bin/yomiban"

# Backgrounds of the installed title and closing pictures, near the box's corner.
wait_for_colour "#1E3A5F" 10 12 12 "the title picture 題"
xdotool key ctrl+a
xdotool type --delay 30 "20"
load_deck "iroha-edo.krt"
click 584 396 # 札をきる
sleep 0.3
xdotool key F1
wait_for_colour "#F7E1E1" 20 12 12 "the closing picture 次"
close_program
echo "1 passed, 0 failed"
