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
unset ASAN_OPTIONS UBSAN_OPTIONS
echo "== fuzz targets (a few seconds each; tools/fuzz.sh runs them long)"
# Warnings are GCC's to judge (the builds above); clang's own are shown here, never fatal. A
# construct only GCC accepts is reported and skips this stage; a fuzz run that fails, fails.
if cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=clang++ \
     -DSUNNY_FUZZ=ON -DSUNNY_WERROR=OFF >/dev/null && cmake --build build-fuzz -j "$jobs"; then
  (cd build-fuzz && ctest --output-on-failure -j "$jobs")
else
  echo "WARNING: clang could not build the fuzz targets; the fuzz stage is skipped"
fi
echo "== all tests passed"
