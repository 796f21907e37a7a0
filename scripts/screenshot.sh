#!/usr/bin/env bash
# Takes the README's screenshots with the real program under Xvfb:
#   docs/screenshot.png   the reader paused on a mora of a Hyakunin Isshu card
#   docs/competitive.png  the competitive reading's settings
#   docs/display.png      the display window for a projector, beside the main window
#   docs/countdown.png    the memorisation countdown in its last two minutes
#   docs/hall.png         the reading on a phone (the hall page) beside the main window
#   docs/hall-dialog.png  会場の端末に表示: the addresses, the QR code and the pairing code
#   docs/card-selection.png  札の選択 with the colour group 青 and two 空札
#   docs/browser.png      the reader in a browser (headless Chromium), paused on a mora
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
source tests/e2e/xvfb_session.sh
mkdir -p docs
program=build/default/app/yomiban

shot() { # FILE WINDOW: one window, as the screen shows it
    eval "$(xdotool getwindowgeometry --shell "$2")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

start_xvfb -screen 1 800x600x24
# 1. A card paused on a mora.
start_program "$program"
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
load_deck "hyakunin-isshu.krt"
click 584 396 # 札をきる
sleep 0.3
xdotool key F1
# 始, then the blank, the two beats and the blank: the first mora comes 2.5 s later.
sleep 2.8
xdotool key shift+F9
sleep 0.3
shot docs/screenshot.png "$main_window"

# 2. The competitive reading's settings, over the window.
xdotool key alt+e
sleep 0.3
xdotool key t
sleep 1
shot docs/competitive.png "$main_window"
xdotool key Escape
sleep 0.5
close_program

# 3. The display window on the second screen, with the clicker's keys.
start_program "$program"
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
open_display_window
load_deck "hyakunin-isshu.krt"
click 584 396
sleep 0.3
xdotool key F1
sleep 2.8
xdotool key shift+F9
sleep 0.5
DISPLAY=$DISPLAY.1 import -window root docs/display.png

# 4. The memorisation countdown in its last two minutes (a 3-minute countdown,
# 70 seconds in).
xdotool key alt+f
sleep 0.3
xdotool key r # リセット
sleep 0.3
close_program
mkdir -p "$XDG_CONFIG_HOME/yomiban"
printf '[competitive]\nmemoriseSeconds=180\n' >"$XDG_CONFIG_HOME/yomiban/yomiban.conf"
start_program "$program"
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
xdotool key alt+c
sleep 0.3
xdotool key m
sleep 70
shot docs/countdown.png "$main_window"
close_program

# 5. 札の選択 for the Hyakunin Isshu: 青 and two 空札, with the mark on.
rm -f "$XDG_CONFIG_HOME/yomiban/yomiban.conf"
start_program "$program" "$(dirname "$program")/decks/hyakunin-isshu.krt"
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
xdotool key alt+e
sleep 0.3
xdotool key f
selection=$(find_window --name '^札の選択$') || fail "札の選択 did not open"
sleep 1
xdotool key alt+n
sleep 0.2
xdotool key alt+b
sleep 0.2
xdotool key alt+k ctrl+a
xdotool type --delay 30 "2"
xdotool key alt+m
sleep 0.5
shot docs/card-selection.png "$selection"
xdotool key Escape
sleep 0.5
close_program

# 6. The reading on a phone beside the main window, and the server's dialog.
port=$((20000 + RANDOM % 20000))
start_program "$program" --serve "127.0.0.1:$port"
wait_for_colour "#1E3A5F" 10 12 12 "the title picture"
load_deck "hyakunin-isshu.krt"
click 584 396
sleep 0.3
xdotool key F1
sleep 2.8
xdotool key shift+F9
sleep 0.5
shot "$work/main.png" "$main_window"
start_chromium $((port + 1))
/usr/bin/python3 tests/e2e/hall_pages.py screenshot $((port + 1)) "http://127.0.0.1:$port/" 390 844 \
    "$work/phone.png"
stop_chromium
# The phone at the main window's height, a little apart from it.
height=$(identify -format '%h' "$work/main.png")
convert "$work/phone.png" -resize "x$height" -bordercolor white -border 12x0 "$work/phone-small.png"
convert "$work/main.png" "$work/phone-small.png" +append docs/hall.png
activate_main_window
xdotool key alt+e
sleep 0.3
xdotool key q
dialog=$(find_window --name '会場の端末に表示') || fail "the server's dialog did not open"
sleep 1
shot docs/hall-dialog.png "$dialog"
close_program

# 7. The reader in a browser, opened from its folder on disk as a user would:
# the web preset's build, with the pictures the testing build draws.
[ -f build/testing/CMakeCache.txt ] || cmake --preset testing >/dev/null
cmake --build --preset testing --target yomiban_web_pictures
[ -f build/web/CMakeCache.txt ] || cmake --preset web >/dev/null
cmake --build --preset web --target yomiban_web_edition
/usr/bin/python3 scripts/browser_screenshot.py build/web/web/edition docs/browser.png 1024 700
echo "wrote docs/screenshot.png docs/competitive.png docs/display.png docs/countdown.png" \
    "docs/card-selection.png docs/hall.png docs/hall-dialog.png docs/browser.png"
