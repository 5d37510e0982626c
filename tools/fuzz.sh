#!/usr/bin/env bash
# Long fuzz runs of the readers of outside data (room and prefab files, animation clips and
# controllers, settings files, scenario scripts, pictures), all targets at once, each for
# SECONDS (default 600). Builds build-fuzz with clang first. Crashes land in build-fuzz/fuzz/crashes/
# (turn each into a case of the suite's tables, with the fix in the reader); the figures of every
# run are in build-fuzz/logs/<target>.log.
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

mkdir -p build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
  # The options, corpus and seeds of the test run (fuzz/CMakeLists.txt), for longer.
  read -r -a args <"build-fuzz/fuzz/fuzz_$t.args"
  build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" "${args[@]}" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then r=ok; else r=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "$t: $r, $runs executions, $(find "build-fuzz/fuzz/crashes/$t" -type f | wc -l) crash file(s)"
done
exit $status
