#!/usr/bin/env bash
# Builds the Debian package build/package/yomiban_<version>_<arch>.deb from a
# release build of its own, and the reader in a browser as
# build/package/yomiban-web-<version>.zip (one folder, yomiban-web-<version>/,
# to unzip and open index.html in). The package carries that folder too, in
# /usr/share/yomiban/web. Install the package with
#   sudo apt-get install ./build/package/yomiban_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The flags Debian builds its own packages with, hardening included: fortified
# functions, stack protection, and relocations made read-only at start-up.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The program, and its pictures as PNG in build/package/web-pictures.
cmake --preset package -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package
# The reader in a browser with those pictures, in a build folder of its own
# (build/web-package, without the tests): the web preset's build keeps the
# testing build's pictures.
cmake --preset web-package >/dev/null
cmake --build --preset web-package
edition=build/web-package/web/edition
# Every picture of the program in it (make_edition.js only warns when it
# finds none, as a test build without pictures may).
shopt -s nullglob
pictures=(build/package/web-pictures/*.png)
shopt -u nullglob
[ ${#pictures[@]} -gt 0 ] || { echo "no pictures in build/package/web-pictures" >&2; exit 1; }
[ -f "$edition/index.html" ] || { echo "no $edition/index.html" >&2; exit 1; }
for picture in "${pictures[@]}"; do
    [ -f "$edition/pictures/${picture##*/}" ] || { echo "$edition lacks pictures/${picture##*/}" >&2; exit 1; }
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
rm -f build/package/yomiban_*.deb build/package/yomiban-web-*.zip
cpack --preset package
deb=$(ls build/package/yomiban_*.deb)

# The zip: its one folder, named with the version, the files in a fixed order.
zip=build/package/yomiban-web-$version.zip
staging=$(mktemp -d build/package/zip.XXXXXX)
trap 'rm -rf "$staging"' EXIT
cp -r "$edition" "$staging/yomiban-web-$version"
(cd "$staging" && find "yomiban-web-$version" | LC_ALL=C sort | zip -q -X -9 -@ ../"${zip##*/}")
echo "Made $deb; install it with: sudo apt-get install ./$deb"
echo "Made $zip: the reader in a browser (${#pictures[@]} pictures), to unzip and open index.html in"
