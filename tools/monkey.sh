#!/usr/bin/env bash
# The long monkey run: random play over every room under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), a million events in all by default. Prints each room's
# figures and the peak memory of each run.
# SUNNY_MONKEY_JOBS rooms are played at a time (default 2).
#   tools/monkey.sh [EVENTS-IN-ALL] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-1000000}
seed=${2:-1}
if [ ! -x build-asan/sunny-tests ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUNNY_SANITIZE=ON >/dev/null
fi
cmake --build build-asan -j "$(nproc)" --target sunny-tests
rooms=$(build-asan/sunny-tests --gtest_list_tests --gtest_filter='EveryRoom/MonkeyTest.*' |
  grep -c '^  ')
export SUNNY_MONKEY_EVENTS=$((total / rooms))
export SUNNY_MONKEY_SEED=$seed
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "monkey: $rooms rooms x $SUNNY_MONKEY_EVENTS events, seed $seed"
# One process per room; each shows its progress every 10,000 events as it goes.
build-asan/sunny-tests --gtest_list_tests --gtest_filter='EveryRoom/MonkeyTest.*' |
  awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' |
  xargs -P "${SUNNY_MONKEY_JOBS:-2}" -I{} sh -c 'build-asan/sunny-tests --gtest_filter={} 2>&1 |
    grep --line-buffered -E "monkey:|Failure|lost|grew|ERROR|runtime error|FAILED|OK" |
    sed -u "s|^|{}: |" || true'
