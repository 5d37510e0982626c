#!/usr/bin/env bash
# The long kill test: the store's SIGKILL test with many more kills (default 5000, within an hour).
#   tools/kill_test.sh [KILLS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "$(nproc)" --target sunny-tests
SUNNY_KILL_RUNS=${1:-5000} SUNNY_KILL_SECONDS=${2:-3600} build/sunny-tests \
  --gtest_filter='StoreTest.KillDuringWritesKeepsWholeFramesAndEveryReportedOne'
