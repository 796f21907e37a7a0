#!/usr/bin/env bash
# The command line: --help, --version and refused command lines answer without
# a display and with their exit status; a deck named on the command line
# (relative to the current folder) is loaded at start-up and can be read; a
# deck that cannot be read brings the usual message, and the program stays
# open. A request to end the program (SIGTERM) ends it cleanly even while a
# message waits for an answer.
#
# Usage: command_line.sh PATH_TO_YOMIBAN VERSION
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
version=$2

# The program folder is where the executable lives, so give it a folder of its own.
cp "$1" "$work/yomiban"
mkdir "$work/50"
for frame in 題:#202020 始:#00A000 終:#A00000 、:#FFFFFF 壱:#0000A0 弐:#00A0A0 次:#A0A000 あ:#FF8000; do
    convert -size 16x16 "xc:${frame#*:}" "BMP3:$work/50/${frame%%:*}.bmp"
done
printf '\x82\xa0\r\n' >"$work/50/TEST.krt"
mkdir "$work/decks" "$work/a folder.krt"
printf '\x82\xa0\r\n' >"$work/decks/deck.krt" # あ in Shift_JIS

# Arguments | exit status | text expected on standard output | on standard error.
# The usage and the errors are in Japanese; the option names stay as they are.
cases=(
    "--help|0|使い方: yomiban [オプション] [DECK]|"
    "--help|0|  -h, --help |"
    "--help|0|  -v, --version |"
    "-h|0|かるたファイル（.krt）|"
    "--version|0|yomiban $version|"
    "-v|0|yomiban $version|"
    "--no-such-option|2||yomiban: 「--no-such-option」というオプションはありません。"
    "-x deck.krt|2||「-x」というオプションはありません。"
    "-platform offscreen|2||「-platform」というオプションはありません。"
    "--help=yes|2||「--help=yes」: このオプションに値は付けられません。"
    "-x deck.krt|2||使い方: yomiban [オプション] [DECK]"
    "one.krt two.krt|2||かるたファイルは一つだけ指定できます。"
    "one.krt two.krt|2||使い方: "
)
for case in "${cases[@]}"; do
    IFS='|' read -r arguments expected_status expected_out expected_err <<<"$case"
    status=0
    # shellcheck disable=SC2086 # the arguments are split on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY "$work/yomiban" $arguments >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$expected_status" ] || fail "yomiban $arguments: exit status $status, not $expected_status"
    ! grep -qE 'Usage|Options|Arguments|Unknown|Unexpected|Displays|Print' "$work/out" "$work/err" ||
        fail "yomiban $arguments answered in English: $(cat "$work/out" "$work/err")"
    if [ -n "$expected_out" ]; then
        grep -qF -- "$expected_out" "$work/out" || fail "yomiban $arguments printed: $(cat "$work/out")"
        [ ! -s "$work/err" ] || fail "yomiban $arguments wrote to standard error: $(cat "$work/err")"
    else
        grep -qF -- "$expected_err" "$work/err" || fail "yomiban $arguments, on standard error: $(cat "$work/err")"
        [ ! -s "$work/out" ] || fail "yomiban $arguments wrote to standard output: $(cat "$work/out")"
    fi
done
[ "$(env -u DISPLAY "$work/yomiban" --version)" = "yomiban $version" ] ||
    fail "--version printed more than the version"

start_xvfb

# A relative deck path is taken from the current folder.
cd "$work/decks"
start_program "$work/yomiban" deck.krt
read_card "#A0A000"
close_program
cd "$work"

# Decks that cannot be read: the message comes over the window, which stays open.
main_title='^よみばん（日本語版） for Windows$'
# Sets `message` to the program's message box, waiting up to 10 s for it.
find_message() {
    message=""
    for _ in $(seq 100); do
        message=$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | grep -vx "$main_window" | head -1) &&
            [ -n "$message" ] && return 0
        sleep 0.1
    done
    fail "no message for $1"
}
for deck in "$work/decks/missing.krt" "$work/a folder.krt"; do
    start_program "$work/yomiban" "$deck"
    find_message "the deck $deck"
    xdotool windowfocus "$message"
    sleep 0.3
    xdotool key Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$main_title" 2>/dev/null | grep -qvx "$main_window" || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the message for $deck"
    wait_for_colour "#202020" 5 12 12 "the title picture 題 after the message"
    xdotool windowfocus "$main_window"
    close_program
done
# The hall server's port is taken: the message waits for an answer, and a
# request to end the program still ends it at once, as a normal close does.
port=$((20000 + RANDOM % 20000))
/usr/bin/python3 -c "
import socket, time
s = socket.socket()
s.bind(('127.0.0.1', $port))
s.listen()
time.sleep(60)" >/dev/null 2>&1 &
holder=$!
sleep 0.5
start_program "$work/yomiban" --serve "127.0.0.1:$port"
find_message "the port in use"
kill -TERM "$app_pid"
for _ in $(seq 30); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 3 s of SIGTERM with a message open"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "SIGTERM with a message open ended the program with status $status, not a normal close"
kill "$holder" 2>/dev/null || true
echo "1 passed, 0 failed"
