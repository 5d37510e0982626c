#!/usr/bin/env bash
# Long fuzz runs of the readers of outside data (room and prefab files, animation clips and
# controllers, settings files, scenario scripts, pictures), all targets at once, each for
# SECONDS (default 600). Builds build-fuzz with clang first. Crashes land in build-fuzz/crashes/
# (turn each into a case of the suite's tables and a file in fuzz/regressions/<target>/); the
# figures of every run are in build-fuzz/logs/<target>.log.
#   tools/fuzz.sh [SECONDS] [TARGET...]     (targets: room anim settings scenario picture)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(room anim settings scenario picture)

CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)} \
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=clang++ \
  -DSUNNY_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/crashes build-fuzz/logs
seeds() {
  case $1 in
    room) echo content/rooms content/prefabs ;;
    anim) echo content/anims ;;
    settings) echo fuzz/seeds/settings ;;
    scenario) echo tests/e2e ;;
    picture) echo content/sprites fuzz/seeds/picture ;;
  esac
}
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/fuzz/corpus/$t" "build-fuzz/crashes/$t"
  # shellcheck disable=SC2046
  build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t/" \
    "build-fuzz/fuzz/corpus/$t" "fuzz/regressions/$t" $(seeds "$t") \
    >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then r=ok; else r=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "$t: $r, $runs executions, $(find "build-fuzz/crashes/$t" -type f | wc -l) crash file(s)"
done
exit $status
