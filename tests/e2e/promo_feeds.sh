#!/usr/bin/env bash
# The cross-promotion panels of a whole run, fed by the feed shipped with the game: the animated
# display on the main menu, the more-apps page (its zoo icon a GIF that plays), the native ad and
# the self-promotion panel on the loading screen; a store button asks the parental gate, a wrong
# answer opens nothing and the right one opens the app's listing page; then a run with the feed
# out of reach shows every panel from the cache. Screenshots land in SHOTS-DIR.
# Usage: promo_feeds.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=$(realpath "${1:?usage: promo_feeds.sh BIN SHOTS-DIR}")
shots=${2:?shots dir}
mkdir -p "$shots"
shots=$(realpath "$shots")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data/config"
echo '{"probe": {"address": "127.0.0.1"}}' >"$data/config/settings.json"
seed=7
fail() { echo "FAIL: $*"; exit 1; }

# Up to the more-apps page and a store button; shared by the probe and the real run.
to_store='
  {"wait": 1.5},
  {"expect": {"that": "Canvas/GifPromo/Display/Picture:activeSelf", "equals": true}},
  {"key": "back"},
  {"tap": "KitPanels/RatePanel/Panel/MoreGames"},
  {"wait": 1.0},
  {"expect": [{"that": "KitPanels/MoreAppsPage:activeSelf", "equals": true},
              {"that": "KitPanels/MoreAppsPage/Panel/List/Content/App2:activeSelf", "equals": true}]},
  {"tap": "KitPanels/MoreAppsPage/Panel/List/Content/App0/Store"},
  {"expect": {"log": "parental gate: asked for store link"}}'

# The gate's questions follow the seed: a probe run with a data folder of its own reads the two
# that the run below will be asked.
cp -r "$data" "$work/probe-data"
cat >"$work/probe.json" <<JSON
{"steps": [$to_store, {"dump": "q1.json"}, {"tap": "ParentalGate/Panel/Close"},
  {"tap": "KitPanels/MoreAppsPage/Panel/List/Content/App0/Store"}, {"dump": "q2.json"}]}
JSON
(cd "$work" && "$bin" --headless --seed $seed --room 1-MainMenu --data-dir "$work/probe-data" \
  --script "$work/probe.json") || fail "the probe run"
answer_of() {
  python3 - "$1" "$2" <<'PY'
import json, sys
q = json.load(open(sys.argv[1]))["parentalGate"]["question"]
words = "zero one two three four five six seven eight nine".split()
_, _, a, _, b = q.rstrip("?").split()
print(",".join('{"tap": "ParentalGate/Panel/Key%s"}' % d for d in str(words.index(a) * words.index(b) + int(sys.argv[2]))))
PY
}
wrong=$(answer_of "$work/q1.json" 1)
right=$(answer_of "$work/q2.json" 0)

cat >"$work/online.json" <<JSON
{"steps": [
  {"wait": 1.5},
  {"screenshot": "promo-1-menu.png"},
  $to_store,
  {"screenshot": "promo-3-gate.png"},
  $wrong,
  {"expect": [{"log": "parental gate: wrong answer for store link"}, {"log": "url opener", "count": 0}]},
  {"tap": "KitPanels/MoreAppsPage/Panel/List/Content/App0/Store"},
  {"dump": "promo-more-apps-1.json"},
  $right,
  {"expect": {"log": "url opener: https://sunnyhospital.org/apps?id=org.sunnyhospital.SunnyZoo", "count": 1}},
  {"wait": 0.35},
  {"screenshot": "promo-2-more-apps.png"},
  {"dump": "promo-more-apps-2.json"},
  {"load": "9-Loading"},
  {"wait": 1.0},
  {"expect": [{"that": "Canvas/NativeAd/Picture:activeSelf", "equals": true},
              {"that": "Canvas/SelfPromo/Picture:activeSelf", "equals": true}]},
  {"screenshot": "promo-4-loading.png"}
]}
JSON
(cd "$shots" && "$bin" --headless --seed $seed --room 1-MainMenu --data-dir "$data" \
  --script "$work/online.json" >"$work/online.log" 2>&1) || { cat "$work/online.log"; fail "the run with the feed"; }

python3 - "$shots/promo-more-apps-1.json" "$shots/promo-more-apps-2.json" <<'PY' || fail "the zoo's GIF icon does not play"
import json, sys
def icon(f):
    objs = {o["path"]: o for o in json.load(open(f))["objects"]}
    for path, o in objs.items():
        if path.endswith("Content/App0/Icon"):
            return [c for c in o["components"] if c["type"] == "Image"][0]["fields"]["sprite"]
a, b = icon(sys.argv[1]), icon(sys.argv[2])
print("zoo icon frames:", a, "->", b)
assert a and b and a != b and "MoreAppIcon_0" in a, (a, b)
PY

# Offline: the feed's address leads nowhere; every panel shows what the cache holds.
echo '{"probe": {"address": "127.0.0.1"},
       "ads": {"nativeAdsLink": "http://127.0.0.1:9/feed.json", "loadingScreenLink": "http://127.0.0.1:9/feed.json",
               "gifAdsDropboxLink": "http://127.0.0.1:9/feed.json"},
       "crossPromo": {"moreAppsLink": "http://127.0.0.1:9/feed.json", "timeoutSeconds": 2.0}}' \
  >"$data/config/settings.json"
cat >"$work/offline.json" <<'JSON'
{"steps": [
  {"wait": 0.5},
  {"key": "back"},
  {"tap": "KitPanels/RatePanel/Panel/MoreGames"},
  {"wait": 2.5},
  {"expect": [{"that": "KitPanels/MoreAppsPage/Panel/List/Content/App2:activeSelf", "equals": true},
              {"log": "MoreAppsPage: WWW error: "}]},
  {"screenshot": "promo-5-offline-more-apps.png"},
  {"load": "9-Loading"},
  {"wait": 2.5},
  {"expect": [{"that": "Canvas/NativeAd/Picture:activeSelf", "equals": true},
              {"that": "Canvas/SelfPromo/Picture:activeSelf", "equals": true},
              {"log": "NativeAds: download of http://127.0.0.1:9/feed.json failed"}]},
  {"screenshot": "promo-6-offline-loading.png"}
]}
JSON
(cd "$shots" && "$bin" --headless --seed $seed --room 1-MainMenu --data-dir "$data" \
  --script "$work/offline.json" >"$work/offline.log" 2>&1) || { cat "$work/offline.log"; fail "the run offline"; }
echo "promo feeds scenario passed"
