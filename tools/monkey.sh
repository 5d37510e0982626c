#!/usr/bin/env bash
# The long monkey run: random play over every room under AddressSanitizer and
# UndefinedBehaviorSanitizer, a million events in all by default. Prints each room's figures and
# the peak memory of each run. It builds its own optimised sanitizer build (build-asan-rel): the
# same checks as the test command's Debug one, about four times faster per event.
# SUNNY_MONKEY_JOBS rooms are played at a time (default 2).
#   tools/monkey.sh [EVENTS-IN-ALL] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-1000000}
seed=${2:-1}
if [ ! -f build-asan-rel/CMakeCache.txt ]; then
  cmake -S . -B build-asan-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNNY_SANITIZE=ON >/dev/null
fi
cmake --build build-asan-rel -j "$(nproc)" --target sunny-tests
rooms=$(build-asan-rel/sunny-tests --gtest_list_tests --gtest_filter='EveryRoom/MonkeyTest.*' |
  grep -c '^  ')
export SUNNY_MONKEY_EVENTS=$((total / rooms))
export SUNNY_MONKEY_SEED=$seed
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "monkey: $rooms rooms x $SUNNY_MONKEY_EVENTS events, seed $seed"
# One process per room; each shows its progress every 10,000 events as it goes. Any room's run
# that fails (a test failure, a sanitizer report, a crash) fails the whole run.
play_room() {
  build-asan-rel/sunny-tests --gtest_filter="$1" 2>&1 |
    grep --line-buffered -E "monkey:|Failure|lost|grew|ERROR|runtime error|FAILED|OK" |
    sed -u "s|^|$1: |"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || echo "$1: FAILED (exit code $rc)"
  # xargs reads 1 as "a command failed"; a signal's code or 255 would make it stop the others.
  [ "$rc" -eq 0 ]
}
export -f play_room
if ! build-asan-rel/sunny-tests --gtest_list_tests --gtest_filter='EveryRoom/MonkeyTest.*' |
  awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' |
  xargs -P "${SUNNY_MONKEY_JOBS:-2}" -I{} bash -c 'play_room "$1"' _ {}; then
  echo "monkey: FAILED (a room's run failed; its lines above say which)"
  exit 1
fi
echo "monkey: every room passed"
