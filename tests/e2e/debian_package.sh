#!/usr/bin/env bash
# The Debian package, on this very machine: cpack makes it from the build
# folder, lintian finds no error in it, apt-get installs it with its
# dependencies, and the installed program answers --version, opens a deck
# named on its command line and one opened as a double-click opens it (gio
# open), and reads a card of each. The reader in a browser's folder, from the
# web build the package takes (WEB_BUILD, empty for a build that names none),
# is installed in /usr/share/yomiban/web as it was built. The package is
# purged again at the end, with anything its installation brought in, so the
# machine is left as it was.
#
# It installs into the real /usr, so it runs only as root, meant for a
# throwaway test machine such as CI's; elsewhere it is skipped (exit 77).
#
# Usage: debian_package.sh BUILD_FOLDER VERSION APP_ID DECK_TYPE [WEB_BUILD]
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root; this test runs on a throwaway machine such as CI's"
    exit 77
fi
if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
    echo "SKIP: not a Debian system (no apt-get or dpkg)"
    exit 77
fi
if dpkg-query -W -f='${Status}' yomiban 2>/dev/null | grep -q 'installed'; then
    echo "SKIP: a yomiban package is already installed on this machine; the test leaves it alone"
    exit 77
fi

source "$(dirname "$0")/xvfb_session.sh"
build=$1
version=$2
app_id=$3
deck_type=$4
web_build=${5:-}
web=/usr/share/yomiban/web
if [ -n "$web_build" ]; then
    [ -f "$web_build/web/edition/index.html" ] ||
        fail "the package takes the web build $web_build, which has made no web/edition yet: build it first" \
            "(scripts/build.sh web; scripts/test.sh runs this test once that build is done)"
else
    echo "The build names no web build (YOMIBAN_WEB_BUILD): the package has no $web to check"
fi

# The package, from this build with the CPack settings that scripts/package.sh
# uses for its release build.
mkdir "$work/deb"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
deb=("$work"/deb/yomiban_"${version}"_*.deb)
[ -f "${deb[0]}" ] || fail "no yomiban_${version}_*.deb was made"
lintian --fail-on error "${deb[0]}" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
grep -E '^[EW]: ' "$work/lintian.log" || true # warnings are shown, not fatal

installed_before=$(dpkg-query -W -f='${Package}\n' | sort)
purge() {
    local added
    added=$(comm -13 <(echo "$installed_before") <(dpkg-query -W -f='${Package}\n' | sort) | tr '\n' ' ')
    if [ -n "${added// /}" ]; then
        # shellcheck disable=SC2086 # one word per package
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 $added \
            >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; return 1; }
    fi
}
trap 'purge || true; cleanup' EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "${deb[0]}" \
    >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"

[ "$(command -v yomiban)" = /usr/bin/yomiban ] || fail "yomiban is not /usr/bin/yomiban"
[ "$(yomiban --version)" = "yomiban $version" ] || fail "yomiban --version printed '$(yomiban --version)'"
for file in "/usr/lib/yomiban/50/題.bmp" /usr/share/yomiban/decks/hyakunin-isshu.krt \
    "/usr/share/applications/$app_id.desktop" /usr/share/doc/yomiban/copyright \
    ${web_build:+"$web/index.html" "$web/pictures/E6ACA1.png"}; do # E6ACA1: 次 in UTF-8
    [ -e "$file" ] || fail "not installed: $file"
done
if [ -n "$web_build" ]; then
    diff -r "$web_build/web/edition" "$web" >"$work/web.diff" ||
        fail "$web differs from the web build's folder: $(head -20 "$work/web.diff")"
fi
export XDG_CURRENT_DESKTOP=GNOME # xdg-mime then asks gio, which reads the MIME database
printf '\x82\xa0\r\n' >"$work/deck.krt" # あ in Shift_JIS
[ "$(xdg-mime query filetype "$work/deck.krt")" = "$deck_type" ] || fail "the package's MIME type is not known"

# The installed title and closing pictures' backgrounds, at the box's corner.
start_xvfb
cd "$work" # the deck's path is relative to the current folder
start_program yomiban deck.krt
wait_for_colour "#1E3A5F" 10 12 12 "the title picture 題"
read_card "#F7E1E1"
close_program
gio open "$work/deck.krt" >"$work/app.log" 2>&1 || fail "gio open failed"
find_program
read_card "#F7E1E1"
close_program

purge || fail "apt-get purge failed"
for file in /usr/bin/yomiban /usr/share/yomiban; do
    [ ! -e "$file" ] || fail "$file is left after the purge"
done
[ "$(dpkg-query -W -f='${Package}\n' | sort)" = "$installed_before" ] ||
    fail "the packages installed differ from before the test"
echo "1 passed, 0 failed"
