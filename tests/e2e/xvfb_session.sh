# Helpers for driving よみばん on its own Xvfb server; sourced by the e2e tests.
# Every input goes through the X server (xdotool), and a pixel of the picture
# box, read back from the server, tells which picture is on screen.

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
app_is_child=""
# Nothing of the user's own settings, data or caches is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chromium_pid=""
cleanup() {
    stop_chromium
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        # Until the server has let go of its display, the next test's server
        # may take the same number while clients still reach this one.
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT
# Cleaned up too when ctest stops a test that runs too long, or on Ctrl+C.
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null; then
        cp "$work/failure.png" "${TMPDIR:-/tmp}/yomiban-e2e-failure.png"
        echo "screenshot: ${TMPDIR:-/tmp}/yomiban-e2e-failure.png" >&2
    fi
    [ -f "$work/app.log" ] && cat "$work/app.log" >&2
    exit 1
}

# start_xvfb [XVFB_ARGUMENT...]: one 1024×768 screen, and whatever else is asked
# (-screen 1 800x600x24 adds a second screen, as a projector would).
start_xvfb() {
    exec 3>"$work/display"
    # -noreset: a server resets when its last client leaves, and refuses
    # connections meanwhile, so a program started right after another one
    # closed could not connect.
    # -dumbSched: each client in turn; the smart scheduler could hold the
    # probe's look back behind the program's long run of drawing.
    Xvfb -displayfd 3 -screen 0 1024x768x24 "$@" -nolisten tcp -noreset -dumbSched \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$work/display")"
    # Qt's own file dialog, whatever desktop the caller runs in.
    unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts the program with its arguments: start_program PROGRAM [ARGUMENT...].
start_program() {
    "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    app_is_child=yes
    find_program
}

# Finds the main window of the program, however it was started, and the
# program's process; sets main_window, X, Y, menu and the picture box's place
# (box_left, box_top).
find_program() {
    # Only a mapped window: a slow (sanitized) program's window exists a while
    # before it is shown, and the X server refuses to focus it until then.
    main_window=$(find_window --onlyvisible --classname '^yomiban$') || fail "the main window did not appear"
    if [ -z "$app_pid" ]; then
        app_pid=$(xdotool getwindowpid "$main_window") || fail "the main window has no process id"
        app_is_child=""
    fi
    local focused=""
    for _ in $(seq 50); do
        xdotool windowfocus "$main_window" 2>/dev/null && focused=yes && break
        sleep 0.1
    done
    [ -n "$focused" ] || fail "the main window could not be given the focus"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    # The client area is 528 pixels high below the menu bar.
    menu=$((HEIGHT - 528))
    box_left=$((X + 8))
    box_top=$((Y + menu + 8))
}

# Prints the first window that `xdotool search ARGUMENT...` finds, waiting up
# to 10 s for one to appear; fails when none does.
find_window() {
    local found
    for _ in $(seq 100); do
        found=$(xdotool search "$@" 2>/dev/null | head -1) && [ -n "$found" ] && {
            echo "$found"
            return 0
        }
        sleep 0.1
    done
    return 1
}

# Opens the display window (設定 → 画面表示 → 表示画面) and gives the focus back
# to the main window; sets display_window.
open_display_window() {
    xdotool key alt+e
    sleep 0.3
    xdotool key v
    sleep 0.3
    xdotool key d
    display_window=$(find_window --name '^よみばん 表示画面$') || fail "the display window did not open"
    sleep 1
    xdotool windowfocus "$main_window"
    sleep 0.3
}

# Colour of the screen at the picture box's pixel (dx, dy), as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$((box_left + $1))+$((box_top + $2))" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F
}

# wait_for_colour COLOUR SECONDS DX DY DESCRIPTION
wait_for_colour() {
    local deadline=$((SECONDS + $2)) now=""
    while [ $SECONDS -le $deadline ]; do
        now=$(pixel "$3" "$4")
        [ "$now" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the picture box never showed $5 ($1; last colour $now)"
}

click() { # a client-area pixel position
    xdotool mousemove "$((X + $1))" "$((Y + menu + $2))" click 1
}

dialog_open() {
    xdotool search --name '^かるたファイルの読み込み' >/dev/null 2>&1
}

# Opens ファイル → かるたファイルの読み込み and types `path` into the dialog.
load_deck() {
    xdotool key alt+f
    sleep 0.3
    xdotool key l
    for _ in $(seq 100); do
        dialog_open && break
        sleep 0.1
    done
    dialog_open || fail "the file dialog did not open"
    sleep 0.5
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key Return
    # The completer may take the first Return; press again while the dialog stays.
    for _ in $(seq 3); do
        sleep 1
        dialog_open || return 0
        xdotool key Return
    done
    sleep 1
    dialog_open && fail "the file dialog did not take $1"
    return 0
}

# Reads the loaded deck's first card at a brisk pace, and waits for its closing
# picture 次, whose colour at the box's corner is given: read_card COLOUR
read_card() {
    xdotool key ctrl+a # the speed box has the focus
    xdotool type --delay 30 "20"
    xdotool key F12 # 札をきる
    sleep 0.3
    xdotool key F1 # 開始
    wait_for_colour "$1" 20 12 12 "the closing picture 次"
}

# Without a window manager nothing takes the keyboard back from a closed
# dialog, and the X focus may stay on the main window while the program, after
# a dialog closed, has no active window and so no shortcuts. Focusing the root
# first gives the program the focus-in event a window manager would send.
activate_main_window() {
    local root
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    xdotool windowfocus "$root" 2>/dev/null || true
    sleep 0.1
    xdotool windowfocus "$main_window" 2>/dev/null || true
    sleep 0.2
}

close_program() {
    # A busy (or sanitized) program may still be working through earlier input:
    # ask again, a few times, before calling it a fault.
    local attempt
    for attempt in 1 2 3; do
        activate_main_window
        # A slow program opens its menu late: give it longer at each attempt,
        # so that the x goes to the menu, not into a text box.
        xdotool key alt+f
        sleep "0.$((attempt * 3))"
        xdotool key x
        for _ in $(seq 100); do
            kill -0 "$app_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$app_pid" 2>/dev/null || break
        xdotool key Escape Escape
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after 閉じる"
    # The exit status is known only for a program this shell started.
    local status=0
    if [ -n "$app_is_child" ]; then
        wait "$app_pid" || status=$?
    fi
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}

# Headless Chromium, driven through its DevTools port (hall_pages.py talks to
# it): start_chromium DEVTOOLS_PORT [CHROMIUM_ARGUMENT...]. Timers and
# rendering are never throttled, as for a page in front of a player; nothing
# of the user's own profile is used. Returns once DevTools answers.
start_chromium() {
    local devtools=$1
    shift
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --disable-background-timer-throttling --disable-renderer-backgrounding \
        --disable-backgrounding-occluded-windows "$@" \
        --user-data-dir="$work/chromium" --remote-debugging-port="$devtools" about:blank \
        >"$work/chromium.log" 2>&1 &
    chromium_pid=$!
    # A loaded machine takes Chromium several seconds to start.
    for _ in $(seq 300); do
        curl -s -o /dev/null "http://127.0.0.1:$devtools/json/version" && return 0
        kill -0 "$chromium_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "Chromium's DevTools did not answer on port $devtools: $(cat "$work/chromium.log")"
}

stop_chromium() {
    [ -n "$chromium_pid" ] || return 0
    kill "$chromium_pid" 2>/dev/null || true
    wait "$chromium_pid" 2>/dev/null || true
    chromium_pid=""
    # Its helpers (the zygote, the renderers, the crash handler) end a moment
    # after it, and write to the profile until then.
    for _ in $(seq 50); do
        pgrep -f -- "$work/chromium" >/dev/null || return 0
        sleep 0.1
    done
    pkill -KILL -f -- "$work/chromium" 2>/dev/null || true
}
