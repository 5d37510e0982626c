#!/usr/bin/env bash
# The shared start of the scenarios that play the program more than once on one data folder.
# Source it with the script's own arguments: BIN SHOTS-DIR. It sets `bin`, `here` (this folder)
# and `data` (a fresh data folder, removed on exit), and moves into SHOTS-DIR, where the
# scenarios' pictures land. `play ROOM SCENARIO` runs one start of the program and stops the
# test with a FAIL line naming the scenario when it does not pass.
set -uo pipefail
bin=${1:?usage: $(basename "$0") BIN SHOTS-DIR}
shots=${2:?usage: $(basename "$0") BIN SHOTS-DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

cd "$shots" || exit 1
# Room scenarios play as a family whose parent switched ads off (interstitials would cover the
# rooms at room changes); tests/e2e/ads_play.sh plays the ads themselves.
mkdir -p "$data/config" && echo '{"adsOff": true}' >"$data/config/parents.json"

play() {
  if ! "$bin" --headless --room "$1" --data-dir "$data" --script "$here/$2.json"; then
    echo "FAIL: $2"
    exit 1
  fi
}
