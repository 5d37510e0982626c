#!/usr/bin/env bash
# --schema prints a JSON Schema that knows the registry's types, and every room and prefab file of
# the game validates against it (when python3-jsonschema is there; otherwise only its form is
# checked).
set -uo pipefail
bin=${1:?usage: schema.sh PATH-TO-sunny-hospital}
content=${SUNNY_CONTENT_DIR:-$(cd "$(dirname "$0")/../../content" && pwd)}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" --schema >"$out" || { echo "FAIL: --schema exited with $?"; exit 1; }
python3 - "$out" "$content" <<'PY'
import glob, json, os, sys
schema = json.load(open(sys.argv[1]))
content = sys.argv[2]
types = {c["title"] for c in schema["definitions"]["component"]["oneOf"]}
for t in ["Camera", "Canvas", "Image", "Button", "BoxCollider2D", "AudioSource", "DemoZone"]:
    assert t in types, "the schema lacks " + t
button = next(c for c in schema["definitions"]["component"]["oneOf"] if c["title"] == "Button")
assert "onClick" in button["properties"], button
try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing: checked the schema's form only")
    sys.exit(0)
jsonschema.Draft7Validator.check_schema(schema)
rooms = jsonschema.Draft7Validator(schema)
prefabs = jsonschema.Draft7Validator({**schema, "$ref": "#/definitions/object"})
bad = 0
files = sorted(glob.glob(os.path.join(content, "rooms", "*.json")))
for f in files:
    for e in rooms.iter_errors(json.load(open(f))):
        bad += 1
        print(f"{f}: {'/'.join(map(str, e.absolute_path))}: {e.message[:300]}")
pfiles = sorted(glob.glob(os.path.join(content, "prefabs", "**", "*.json"), recursive=True))
for f in pfiles:
    for e in prefabs.iter_errors(json.load(open(f))):
        bad += 1
        print(f"{f}: {'/'.join(map(str, e.absolute_path))}: {e.message[:300]}")
# A typo in a field must be caught.
broken = {"objects": [{"name": "X", "components": [{"type": "Camera", "zoom": 2}]}]}
assert not rooms.is_valid(broken), "a field the type does not declare passed"
print(f"{len(files)} room file(s) and {len(pfiles)} prefab file(s) checked, {bad} problem(s)")
sys.exit(1 if bad else 0)
PY
