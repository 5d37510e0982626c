#!/usr/bin/env python3
"""Draws the sleeping head of every character for the beds (content/sprites/gayni/heads/<name>.svg).

Each head is the character's own standing picture, cropped to the head, with its closed eyelids
drawn over the eyes and a little "z z" beside it, so the one in bed is plainly the one the child
laid there. It reads content/prefabs/characters/<name>.json (where the figure's eyelids sit) and
content/sprites/characters/<name>/{stand,eyelids}.svg; a character without them is skipped.

Usage: tools/make_sleeping_heads.py [CONTENT_DIR]      (default: content/ next to this script)
"""
import json
import re
import sys
from pathlib import Path

HEAD_WIDTH = 130  # canvas units: the size the bed shows the head at (the picture's native size)


def inner(svg_text):
    """The drawing inside an <svg> element, and its width and height."""
    open_tag = re.search(r"<svg[^>]*>", svg_text)
    close = svg_text.rindex("</svg>")
    tag = open_tag.group(0)
    width = float(re.search(r'width="([\d.]+)"', tag).group(1))
    height = float(re.search(r'height="([\d.]+)"', tag).group(1))
    body = svg_text[open_tag.end():close]
    body = re.sub(r"<!--.*?-->", "", body, flags=re.S)
    return body.strip(), width, height


def find_child(obj, name):
    return next((c for c in obj.get("children", []) if c.get("name") == name), None)


def head_svg(prefab, stand_svg, eyelids_svg):
    stand, sw, sh = inner(stand_svg)
    lids, lw, lh = inner(eyelids_svg)
    figure = prefab["children"][0]
    eyelids = find_child(figure, "Eyelids")
    if eyelids is None:
        return None
    ex_c, ey_c = eyelids.get("position", [0, 0])[:2]
    ew, eh = eyelids.get("size", [lw, lh])
    fw, fh = figure.get("size", [sw, sh])
    # Canvas units (y up, from the figure's centre) to the picture's own units (y down).
    kx, ky = sw / fw, sh / fh
    ex, ey = sw / 2 + ex_c * kx, sh / 2 - ey_c * ky
    half = max(ew * kx * 1.3, 30.0)
    x0, y0 = ex - half, ey - 1.35 * half
    w, h = 2 * half, 2.3 * half
    out_w = HEAD_WIDTH
    out_h = round(HEAD_WIDTH * h / w)
    z = half * 0.22  # the size of the bigger "z"
    zx, zy = ex + half * 0.62, ey - half * 1.05
    lid_x, lid_y = ex - ew * kx / 2, ey - eh * ky / 2
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{out_w}" height="{out_h}" viewBox="{x0:.1f} {y0:.1f} {w:.1f} {h:.1f}">
  <!-- made by tools/make_sleeping_heads.py: {prefab["name"]} asleep -->
  {stand}
  <g transform="translate({lid_x:.2f} {lid_y:.2f}) scale({ew * kx / lw:.4f} {eh * ky / lh:.4f})">
  {lids}
  </g>
  <g fill="none" stroke="#8a78c8" stroke-width="{z * 0.28:.2f}" stroke-linecap="round" stroke-linejoin="round">
    <path d="M{zx:.1f} {zy:.1f} h{z:.1f} l{-z:.1f} {z:.1f} h{z:.1f}"/>
    <path d="M{zx + z * 1.2:.1f} {zy - z * 1.1:.1f} h{z * 0.7:.1f} l{-z * 0.7:.1f} {z * 0.7:.1f} h{z * 0.7:.1f}"/>
  </g>
</svg>
"""


def main():
    content = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content"
    out = content / "sprites" / "gayni" / "heads"
    out.mkdir(parents=True, exist_ok=True)
    made = []
    for prefab_file in sorted((content / "prefabs" / "characters").glob("*.json")):
        name = prefab_file.stem
        art = content / "sprites" / "characters" / name
        if not (art / "stand.svg").exists() or not (art / "eyelids.svg").exists():
            continue
        svg = head_svg(json.loads(prefab_file.read_text()), (art / "stand.svg").read_text(),
                       (art / "eyelids.svg").read_text())
        if svg:
            (out / f"{name}.svg").write_text(svg)
            made.append(name)
    print(f"make_sleeping_heads: wrote {len(made)} heads to {out}: {', '.join(made)}")


if __name__ == "__main__":
    main()
