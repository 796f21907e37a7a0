#!/usr/bin/env bash
# The program as a desktop sees it, installed into a temporary prefix: the
# desktop entry and the AppStream metadata pass their validators, the icons
# are in the hicolor theme at every size, .krt files get the deck type and
# yomiban as their program, and opening a deck the way a file manager does on
# a double-click (gio open) starts the reader with that deck loaded.
#
# Usage: desktop_integration.sh BUILD_FOLDER APP_ID DECK_TYPE
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
app_id=$2
deck_type=$3
deck_icon=${deck_type//\//-}

prefix="$work/prefix"
cmake --install "$1" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
share="$prefix/share"

desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -qx "Exec=yomiban %f" "$share/applications/$app_id.desktop" || fail "the Exec line"
grep -qx "MimeType=$deck_type;" "$share/applications/$app_id.desktop" || fail "the MimeType line"

for icon in "apps/$app_id" "mimetypes/$deck_icon"; do
    for side in 16 22 24 32 48 64 128 256; do
        file "$share/icons/hicolor/${side}x$side/$icon.png" | grep -q "PNG image data, $side x $side," ||
            fail "the $side-pixel icon $icon"
    done
    file "$share/icons/hicolor/scalable/$icon.svg" | grep -q "SVG" || fail "the scalable icon $icon"
done

# What the package's triggers do on a real system: the MIME database and the
# desktop entries' cache, here for the prefix alone.
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
export XDG_DATA_DIRS="$share:/usr/share"
# xdg-mime asks file(1) on an unknown desktop, which knows nothing of the
# freedesktop database; desktops such as GNOME, Xfce and MATE ask gio.
export XDG_CURRENT_DESKTOP=GNOME
printf '\x82\xa0\r\n' >"$work/deck.krt" # あ in Shift_JIS
cp "$work/deck.krt" "$work/百人一首.KRT"
for file in "$work/deck.krt" "$work/百人一首.KRT"; do
    type=$(xdg-mime query filetype "$file")
    [ "$type" = "$deck_type" ] || fail "xdg-mime gives $file the type '$type'"
done
program=$(xdg-mime query default "$deck_type")
[ "$program" = "$app_id.desktop" ] || fail "xdg-mime gives decks the program '$program'"

# The double-click: the desktop entry's Exec line, run by gio with the deck.
start_xvfb
PATH="$prefix/bin:$PATH" gio open "$work/deck.krt" >"$work/app.log" 2>&1 || fail "gio open failed"
find_program
# The installed title and closing pictures' backgrounds, at the box's corner.
wait_for_colour "#1E3A5F" 10 12 12 "the title picture 題"
read_card "#F7E1E1"
close_program
echo "1 passed, 0 failed"
