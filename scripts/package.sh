#!/usr/bin/env bash
# Builds the Debian package build/package/yomiban_<version>_<arch>.deb from a
# release build of its own. Install it with
#   sudo apt-get install ./build/package/yomiban_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The flags Debian builds its own packages with, hardening included: fortified
# functions, stack protection, and relocations made read-only at start-up.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake --preset package -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package
rm -f build/package/yomiban_*.deb
cpack --preset package
deb=$(ls build/package/yomiban_*.deb)
echo "Made $deb; install it with: sudo apt-get install ./$deb"
