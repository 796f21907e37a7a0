#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test: once in the
# optimised build (-O3, where GCC finds warnings that a debug build does not
# show; warnings are errors), and again under AddressSanitizer and
# UndefinedBehaviorSanitizer; checks the code with clang-format and
# clang-tidy (the program's files; scripts/lint.sh alone checks the tests'
# files too), fuzzes the core and the hall server's readers for a minute,
# builds the core for Windows and runs its tests under Wine, and builds it for
# WebAssembly and runs its tests under Node.
#
# The end-to-end tests spend most of their time waiting for the X server and
# the pages, so the other builds and checks run beside the tests, at the
# lowest priority: whenever a test needs the processor it gets it first.
# That priority is the idle scheduling policy, not nice 19: on this kernel a
# woken test process (the X server, the frame probe) could wait 100 ms for a
# nice-19 compiler's turn to end, and miss the frames on screen meanwhile;
# behind an idle-policy one it waits about 2 ms.
# Beside the plain tests: the sanitized build, then the WebAssembly build and
# the Windows build; beside the sanitized tests: the lint, the fuzzing, the
# Windows tests and the WebAssembly tests. The Debian package's test runs
# after the sanitized tests, once the WebAssembly build has made the reader in
# a browser that the package carries, while the lint goes on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build

background=()
# Ends a background job with everything it started.
kill_tree() {
    local child
    for child in $(pgrep -P "$1"); do kill_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
# Sends a signal to a background job and everything it started.
signal_tree() {
    local child
    for child in $(pgrep -P "$2"); do signal_tree "$1" "$child"; done
    kill "-$1" "$2" 2>/dev/null || true
}
trap 'for pid in "${background[@]}"; do signal_tree CONT "$pid"; kill_tree "$pid"; done' EXIT
# Waits for a background job, prints its log and fails the run if the job failed.
finish() {
    local status=0
    wait "$1" || status=$?
    cat "$2"
    [ "$status" -eq 0 ] || exit "$status"
}
# Waits until a background job has written its status file; fails the run,
# with its log, unless it says 0.
wait_status() {
    while [ ! -f "$1" ]; do sleep 1; done
    [ "$(cat "$1")" = 0 ] || { cat "$2"; echo "failed: see $2" >&2; exit 1; }
}

# Runs a command, and everything it starts, at the lowest priority.
lowest() {
    if chrt --idle 0 true 2>/dev/null; then
        chrt --idle 0 "$@"
    else
        nice -n 19 "$@"
    fi
}

started=$SECONDS
stamp() { echo "== $1 ($((SECONDS - started)) s into the run)"; }

stamp testing
scripts/build.sh testing
# The tests that judge frames of a few milliseconds on the screen, before
# anything else of the run starts beside them: on a 2-core machine even work
# at the lowest priority held the X server back for up to 100 ms now and then.
ctest --preset testing -L frames

rm -f build/*.status
(
    status=0
    lowest scripts/build.sh sanitize >build/sanitize-build.log 2>&1 || status=$?
    echo "$status" >build/sanitize-build.status
    # The core and its tests built with emscripten, run under Node, and the
    # reader in a browser, which the Debian package's test waits for: before
    # the Windows build, the longer of the two. Debian's emscripten comes
    # with its system libraries built: a first build builds none of them.
    status=0
    lowest scripts/build.sh web >build/web-build.log 2>&1 || status=$?
    echo "$status" >build/web-build.status
    # The reading core and its tests cross-built for Windows with MinGW-w64,
    # run under Wine (scripts/wine.sh, with a Wine prefix of its own in
    # build/wine, made before its tests start).
    status=0
    { lowest scripts/wine.sh --prefix && lowest scripts/build.sh windows-core; } \
        >build/windows-core-build.log 2>&1 || status=$?
    echo "$status" >build/windows-core-build.status
) &
background+=($!)
ctest --preset testing -LE 'frames|package'

stamp sanitize
wait_status build/sanitize-build.status build/sanitize-build.log
# The Windows build waits meanwhile.
for pid in "${background[@]}"; do signal_tree STOP "$pid"; done
ctest --preset sanitize -L frames
for pid in "${background[@]}"; do signal_tree CONT "$pid"; done
lowest scripts/lint.sh --program >build/lint.log 2>&1 &
lint=$!
mkdir -p build/fuzz
lowest fuzz/run --ci >build/fuzz/ci.log 2>&1 &
fuzz=$!
(
    wait_status build/windows-core-build.status build/windows-core-build.log
    lowest ctest --preset windows-core
) >build/windows-core.log 2>&1 &
windows=$!
(
    wait_status build/web-build.status build/web-build.log
    lowest ctest --preset web
) >build/web.log 2>&1 &
web=$!
background+=("$lint" "$fuzz" "$windows" "$web")
ctest --preset sanitize -LE frames

stamp package
wait_status build/web-build.status build/web-build.log
ctest --preset testing -L package

stamp lint
finish "$lint" build/lint.log
stamp fuzz
finish "$fuzz" build/fuzz/ci.log
stamp windows-core
finish "$windows" build/windows-core.log
stamp web
finish "$web" build/web.log
stamp done
