#!/usr/bin/env bash
# Fails when a tracked C++ file is not clang-format clean or clang-tidy finds
# something (checks in .clang-tidy). Needs the compile commands of the testing
# build: scripts/lint.sh configures it when they are missing.
#
#   scripts/lint.sh            every file
#   scripts/lint.sh --program  clang-tidy leaves out the tests' own files
#
# clang-tidy walks every declaration of Qt and GoogleTest that a file includes,
# about 10 s of processor time a file, 20 s for a window test: over every
# file it is the largest part of scripts/test.sh's processor time. The test
# run passes --program; clang-format still checks every file.
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=""
case ${1:-} in
"") ;;
--program) program_only=yes ;;
*) echo "scripts/lint.sh: unknown argument $1" >&2; exit 2 ;;
esac
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format (${#sources[@]} files)"
clang-format --dry-run -Werror "${sources[@]}"

[ -f build/testing/compile_commands.json ] || cmake --preset testing >/dev/null
# The generated sources (moc, ui) must exist for the files that include them.
cmake --build --preset testing >/dev/null
mapfile -t units < <(git ls-files '*.cpp')
if [ -n "$program_only" ]; then
    mapfile -t units < <(printf '%s\n' "${units[@]}" | grep -v '/tests/')
fi
echo "== clang-tidy (${#units[@]} files)"
run-clang-tidy -quiet -p build/testing -j "$(nproc)" "${units[@]/#/$PWD/}" >build/testing/clang-tidy.log 2>&1 || {
    grep -E 'warning:|error:' build/testing/clang-tidy.log >&2 || cat build/testing/clang-tidy.log >&2
    echo "clang-tidy found problems (whole log: build/testing/clang-tidy.log)" >&2
    exit 1
}
echo "lint: clean"
