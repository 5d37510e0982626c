#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, runs every test once normally and once
# under AddressSanitizer + UndefinedBehaviorSanitizer. Fails on any failure, warning or sanitizer
# report.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== normal build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNNY_WERROR=ON
ln -sf build/compile_commands.json compile_commands.json

echo "== sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSUNNY_SANITIZE=ON -DSUNNY_WERROR=ON
echo "== fuzz targets (a few seconds each; tools/fuzz.sh runs them long)"
# Only what the targets need, built once with clang in a folder of its own. Warnings are GCC's to
# judge (the builds above); clang's are shown here, never fatal.
run_suite build-fuzz -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=clang++ -DSUNNY_FUZZ=ON \
  -DSUNNY_WERROR=OFF
echo "== all tests passed"
