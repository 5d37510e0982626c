#!/usr/bin/env bash
# Achievements across a restart: the first run credits, unlocks and claims; the second run of the
# program, on the same data folder, finds all of it kept.
# Usage: achievements_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
# shellcheck source=restart_lib.sh
. "$(dirname "$0")/restart_lib.sh"
play 2-Reception achievements_first_run
play 2-Reception achievements_after_restart
[ -s "$data/store.sqlite" ] || { echo "FAIL: no store in the data folder"; exit 1; }
echo "achievements kept across a restart; pictures in $shots"
