#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` does for a user, checks what the
# desktop needs (the entry and the metainfo through their validators, the icons), and plays the
# installed copy headless from the splash to the reception: it must find its content beside itself,
# and keep progress in the user's data folder.
# Usage: install.sh BUILD-DIR SHOTS-DIR. Exits 77 (skipped) without the validators.
set -uo pipefail
build=${1:?usage: install.sh BUILD-DIR SHOTS-DIR}
shots=${2:?shots dir}
here=$(cd "$(dirname "$0")" && pwd)
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs desktop-file-utils and appstream)"
    exit 77
  fi
done
mkdir -p "$shots"
shots=$(realpath "$shots")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install: $(tail -5 "$work/install.log")"
  exit 1
fi
share="$prefix/share"
app_id=org.sunnyhospital.SunnyHospital
for f in bin/sunny-hospital share/sunny-hospital/rooms/0-Splash.json \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  share/icons/hicolor/scalable/apps/sunny-hospital.svg; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/sunny-hospital.png"
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
  elif [ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")" != "${size}x${size}" ]; then
    fail "the ${size}x${size} icon has another size"
  fi
done
if out=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1) && [ -z "$out" ]; then
  echo "ok: desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" 2>&1); then
  echo "ok: appstreamcli validate"
else
  fail "appstreamcli validate: $out"
fi
grep -q '@' "$share/metainfo/$app_id.metainfo.xml" && fail "the metainfo holds an unreplaced @VAR@"

bin="$prefix/bin/sunny-hospital"
version=$("$bin" --version)
[[ "$version" =~ ^sunny-hospital\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && echo "ok: $version" ||
  fail "--version printed '$version'"

# A user's session: a home of its own, no overrides, started from another folder.
mkdir -p "$work/home" "$work/elsewhere"
cd "$work/elsewhere" || exit 1
if ! env -u SUNNY_CONTENT_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" \
  "$bin" --headless --script "$here/installed_play.json" >"$work/run.log" 2>&1; then
  fail "the installed copy did not play to the reception: $(tail -5 "$work/run.log")"
else
  echo "ok: the installed copy played from the splash to the reception"
fi
for f in installed-menu.png installed-reception.png; do
  [ -f "$f" ] && cp "$f" "$shots/" || fail "no $f"
done
[ -s "$work/run.log" ] && fail "the installed copy wrote to stderr: $(head -5 "$work/run.log")"
python3 - "$work/elsewhere/installed-reception.json" "$share/sunny-hospital" <<'PY' || failures=$((failures + 1))
import json, sys
d = json.load(open(sys.argv[1]))
log = [l["text"] for l in d["log"]]
want = "content folder: " + sys.argv[2]
assert want in log, ("the installed copy should use its own content", want, log[:5])
print("ok: " + want)
PY
[ -f "$work/home/.local/share/sunny-hospital/store.sqlite" ] &&
  echo "ok: progress kept in ~/.local/share/sunny-hospital" ||
  fail "no store in the user's data folder"
[ "$failures" -eq 0 ]
