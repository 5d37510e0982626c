#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it as apt would see it: its dependencies are the
# Debian runtime libraries and fonts, it holds the program, content and desktop files under /usr,
# and the program unpacked from it starts and finds its content beside itself.
# Usage: package.sh BUILD-DIR. Exits 77 (skipped) without dpkg-deb/dpkg-shlibdeps.
set -uo pipefail
build=$(realpath "${1:?usage: package.sh BUILD-DIR}")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs dpkg-dev)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack: $(tail -10 "$work/cpack.log")"
  exit 1
fi
deb=$(find "$work/out" -maxdepth 1 -name 'sunny-hospital_*.deb' | head -1)
[ -n "$deb" ] || { echo "FAIL: no .deb made: $(tail -5 "$work/cpack.log")"; exit 1; }
echo "ok: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libbox2d \
  libsqlite3-0 libcurl4 fonts-comic-neue fonts-noto-color-emoji; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done
grep -q -- '-dev' <<<"$depends" && fail "Depends names a development package"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/sunny-hospital ./usr/share/sunny-hospital/rooms/0-Splash.json \
  ./usr/share/applications/org.sunnyhospital.SunnyHospital.desktop \
  ./usr/share/metainfo/org.sunnyhospital.SunnyHospital.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/sunny-hospital.png; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/home"
if env -u SUNNY_CONTENT_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" \
  "$work/root/usr/bin/sunny-hospital" --headless --room 1-MainMenu --dump "$work/menu.json" \
  >"$work/run.log" 2>&1 &&
  python3 - "$work/menu.json" "$work/root/usr/share/sunny-hospital" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "1-MainMenu", d["room"]
assert "content folder: " + sys.argv[2] in [l["text"] for l in d["log"]]
PY
  echo "ok: the packaged program opens the main menu from its own content"
else
  fail "the packaged program did not start: $(tail -5 "$work/run.log")"
fi
[ "$failures" -eq 0 ]
