#!/usr/bin/env bash
# The ads of a whole run on the house network: the banner in the menu, interstitials at the 2nd,
# 4th and 6th room change and on the map's second opening, and a rewarded video watched to its
# star, which lights the bar's next slot.
# Usage: ads_play.sh PATH-TO-sunny-hospital SHOTS-DIR
# The probe asks 127.0.0.1, so the run does not depend on the machine's network.
set -uo pipefail
bin=${1:?usage: ads_play.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
here=$(dirname "$(realpath "$0")")
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/config"
echo '{"probe": {"address": "127.0.0.1"}}' > "$data/config/settings.json"

cd "$shots" || exit 1
"$bin" --headless --data-dir "$data" --script "$here/ads_play.json"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: the scenario exited with $rc"
  exit 1
fi
for f in ads-banner.png ads-interstitial.png ads-rewarded.png ads-map-interstitial.png; do
  if [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "FAIL: $f is not a PNG"
    exit 1
  fi
done
echo "ads scenario passed"
