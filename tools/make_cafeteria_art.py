#!/usr/bin/env python3
"""Draws the cafeteria's pictures into content/sprites/cafeteria/ (flat cartoons, bold outlines).

Usage: tools/make_cafeteria_art.py [OUTPUT_DIR]

Foods are drawn once whole; every bite stage is the same drawing with round bites taken out of its
right side, cut geometrically (each layer is clipped against the bitten edge), so the pictures stay
plain polygons that any SVG renderer draws. The output is deterministic.
"""
import math
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites", "cafeteria")
INK = "#5a3e36"
os.makedirs(OUT, exist_ok=True)


def svg(name, w, h, body):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def g(inner, sw=6):
    return (f'<g stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round" '
            f'stroke-linecap="round">{inner}</g>')


# ---- Geometry for bites -----------------------------------------------------------------------

def ellipse_pts(cx, cy, rx, ry, n=72):
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def rrect_pts(x0, y0, x1, y1, r, n=8):
    pts = []
    for (cx, cy, a0) in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90),
                         (x0 + r, y0 + r, 180)):
        for i in range(n + 1):
            a = math.radians(a0 + 90 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly_pts(*pts):
    out = []
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        for k in range(12):
            t = k / 12
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


class Bite:
    """The bitten edge: everything right of x = edge(y) is gone (round bites of radius r)."""

    def __init__(self, cut, r, y0, y1):
        self.cut, self.r = cut, r
        n = max(1, int(round((y1 - y0) / (1.5 * r))))
        self.centres = [y0 + (y1 - y0) * (i + 0.5) / n for i in range(n)]

    def edge(self, y):
        x = self.cut + self.r * 0.55
        for c in self.centres:
            d = y - c
            if abs(d) < self.r:
                x = min(x, self.cut + self.r * 0.55 - math.sqrt(self.r * self.r - d * d))
        return x

    def inside(self, p):
        return p[0] < self.edge(p[1])


def clip(pts, bite):
    """The part of a convex-ish outline left of the bitten edge, the edge followed closely."""
    if bite is None:
        return pts
    ins = [bite.inside(p) for p in pts]
    if all(ins):
        return pts
    if not any(ins):
        return []
    n = len(pts)
    start = next(i for i in range(n) if ins[i] and not ins[i - 1])
    out = []
    i = start
    while ins[i % n]:
        out.append(pts[i % n])
        i += 1
    a, b = pts[(i - 1) % n], pts[i % n]
    exit_p = cross(a, b, bite)
    j = i
    while not ins[j % n]:
        j += 1
    entry = cross(pts[j % n], pts[(j - 1) % n], bite)
    out.append(exit_p)
    steps = 40
    for k in range(1, steps):
        y = exit_p[1] + (entry[1] - exit_p[1]) * k / steps
        out.append((bite.edge(y) - 0.01, y))
    out.append(entry)
    return out


def cross(a, b, bite):
    lo, hi = 0.0, 1.0
    for _ in range(30):
        m = (lo + hi) / 2
        p = (a[0] + (b[0] - a[0]) * m, a[1] + (b[1] - a[1]) * m)
        if bite.inside(p):
            lo = m
        else:
            hi = m
    return (a[0] + (b[0] - a[0]) * lo, a[1] + (b[1] - a[1]) * lo)


def path(pts, fill, sw=6, stroke=INK):
    if not pts:
        return ""
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts) + " Z"
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" '
            f'stroke-linejoin="round"/>')


def food(name, w, h, layers, stages, r):
    """layers: (points, fill, stroke width) drawn in order; stage k cuts at stages[k]."""
    for k, cut in enumerate(stages):
        bite = None if cut is None else Bite(cut, r, -r, h + r)
        body = "".join(path(clip(p, bite), f, sw) for p, f, sw in layers)
        svg(f"{name}_{k}", w, h, body)


# ---- Foods ---------------------------------------------------------------------------------------

# Cookie: two bites.
cookie = [(ellipse_pts(45, 45, 40, 40), "#e0a35c", 6)]
for cx, cy in ((30, 30), (55, 25), (25, 55), (50, 52), (65, 45), (40, 70)):
    cookie.append((ellipse_pts(cx, cy, 6, 6, 16), "#6b3f2a", 0))
food("cookie", 90, 90, cookie, [None, 52, 20], 18)

# Burger: three bites.
burger = [
    (rrect_pts(8, 48, 102, 80, 14), "#f2b35e", 6),  # bottom bun
    (rrect_pts(4, 40, 106, 56, 8), "#8a4b2f", 6),  # patty
    (poly_pts((4, 38), (106, 38), (100, 46), (92, 40), (82, 48), (70, 40), (58, 48), (46, 40),
              (34, 48), (22, 40), (12, 48)), "#7bc86c", 4),  # lettuce
    (rrect_pts(6, 32, 104, 40, 3), "#ffd34d", 4),  # cheese
    (ellipse_pts(55, 28, 50, 24)[36:] + [(5, 32), (105, 32)][::-1][:0] + [(5, 34), (105, 34)][::-1],
     "#f2b35e", 6),  # top bun
]
burger[-1] = ([(5 + 100 * (1 - (math.cos(math.pi * i / 36) + 1) / 2),
                30 - 26 * math.sin(math.pi * i / 36)) for i in range(37)] + [(105, 36), (5, 36)],
              "#f2b35e", 6)
food("burger", 110, 86, burger, [None, 76, 46, 16], 17)

# Sandwich: a triangle, three bites.
sandwich = [
    (poly_pts((8, 88), (92, 88), (50, 10)), "#f7e3b5", 6),
    (poly_pts((20, 78), (80, 78), (50, 26)), "#fff6df", 0),
    (poly_pts((14, 88), (86, 88), (84, 80), (16, 80)), "#7bc86c", 0),
    (poly_pts((28, 70), (72, 70), (66, 60), (34, 60)), "#ef6f6c", 0),
]
food("sandwich", 100, 96, sandwich, [None, 70, 48, 26], 16)

# Pizza slice: point down-left, crust on the right; three bites from the crust side.
slice_ = [
    (poly_pts((10, 80), (96, 14), (100, 30), (98, 46), (94, 60)), "#f7c35e", 6),
    (poly_pts((18, 76), (88, 22), (90, 50)), "#ef6f6c", 0),
    (ellipse_pts(60, 48, 7, 7, 16), "#b83b3b", 0),
    (ellipse_pts(78, 40, 6, 6, 16), "#b83b3b", 0),
    (ellipse_pts(44, 62, 6, 6, 16), "#b83b3b", 0),
]
food("pizza_slice", 106, 90, slice_, [None, 78, 56, 32], 15)

# Chocolate bar: five pieces, one eaten at a time.
for k in range(6):
    left = 5 - k
    body = ""
    if left:
        body += (f'<rect x="6" y="10" width="{24 * left + 6}" height="56" rx="8" fill="#7a4a2e" '
                 f'stroke="{INK}" stroke-width="6"/>')
        for i in range(left):
            body += f'<rect x="{12 + 24 * i}" y="16" width="18" height="44" rx="4" fill="#95603d"/>'
        if k > 0:  # the broken edge
            x = 12 + 24 * left
            body += f'<path d="M{x} 12 l4 10 l-4 8 l4 10 l-4 8 l4 10" fill="none" stroke="{INK}" stroke-width="4"/>'
    # the wrapper stays on the left
    body += (f'<rect x="2" y="4" width="26" height="68" rx="8" fill="#ef6f6c" stroke="{INK}" '
             f'stroke-width="6"/><circle cx="15" cy="38" r="7" fill="#ffd34d"/>') if left else ""
    svg(f"chocolate_{k}", 140, 76, body)

# Fries packet: full, fewer, a few, empty (then it is rubbish).
for k, n in enumerate((7, 5, 2, 0)):
    body = ""
    for i in range(n):
        x = 22 + i * 8
        top = 8 + (i * 13) % 14
        body += (f'<rect x="{x}" y="{top}" width="10" height="52" rx="3" fill="#ffd34d" '
                 f'stroke="{INK}" stroke-width="4"/>')
    body += g(f'<path d="M12 36 L88 36 L78 102 L22 102 Z" fill="#ef6f6c"/>')
    body += '<path d="M38 58 q12 14 24 0" fill="none" stroke="#fff6df" stroke-width="6" stroke-linecap="round"/>'
    svg(f"fries_{k}", 100, 108, body)

# ---- Tap-to-bite foods, seen from above, on plates ------------------------------------------

svg("plate", 260, 150, g('<ellipse cx="130" cy="75" rx="124" ry="68" fill="#ffffff"/>'
                         '<ellipse cx="130" cy="75" rx="96" ry="50" fill="#f4f0ec" stroke-width="3"/>'))
svg("cake", 190, 110, g(
    '<ellipse cx="95" cy="55" rx="90" ry="50" fill="#f7a8c4"/>'
    '<ellipse cx="95" cy="55" rx="70" ry="36" fill="#fbd0df" stroke-width="3"/>') +
    "".join(f'<circle cx="{95 + 60 * math.cos(a):.0f}" cy="{55 + 32 * math.sin(a):.0f}" r="9" '
            f'fill="#ef4f5f" stroke="{INK}" stroke-width="3"/>'
            for a in [i * math.pi / 4 for i in range(8)]) +
    g('<rect x="88" y="22" width="14" height="34" rx="5" fill="#72b9e8"/>', 4) +
    '<path d="M95 6 q8 8 0 14 q-8 -6 0 -14 Z" fill="#ffd34d"/>')
svg("pizza", 190, 110, g(
    '<ellipse cx="95" cy="55" rx="90" ry="50" fill="#f2b35e"/>'
    '<ellipse cx="95" cy="55" rx="74" ry="38" fill="#ef6f6c" stroke-width="3"/>') +
    "".join(f'<ellipse cx="{x}" cy="{y}" rx="11" ry="8" fill="#b83b3b"/>'
            for x, y in ((60, 40), (110, 35), (135, 60), (80, 70), (115, 78), (50, 62))) +
    "".join(f'<ellipse cx="{x}" cy="{y}" rx="8" ry="5" fill="#fff2b0"/>'
            for x, y in ((85, 45), (130, 45), (65, 78), (100, 60))))
# The bite mark: the plate's white showing through, with a crumbly rim.
svg("bite", 90, 60, '<ellipse cx="45" cy="30" rx="40" ry="26" fill="#f4f0ec"/>' +
    "".join(f'<circle cx="{45 + 40 * math.cos(a):.0f}" cy="{30 + 26 * math.sin(a):.0f}" r="5" '
            f'fill="#e0a35c"/>' for a in [i * math.pi / 5 for i in range(10)]))

# ---- Oven ------------------------------------------------------------------------------------

svg("oven_body", 260, 440, g(
    '<rect x="6" y="6" width="248" height="428" rx="22" fill="#ffffff"/>'
    '<rect x="6" y="6" width="248" height="96" rx="22" fill="#72b9e8"/>'
    '<rect x="30" y="128" width="200" height="200" rx="16" fill="#3d2c28"/>'
    '<rect x="42" y="250" width="176" height="10" rx="5" fill="#9a8f88" stroke-width="0"/>'
    '<rect x="30" y="350" width="200" height="60" rx="12" fill="#eaeaea"/>') +
    '<circle cx="40" cy="54" r="14" fill="#ffd34d" stroke="#5a3e36" stroke-width="5"/>'
    '<circle cx="220" cy="54" r="14" fill="#ffd34d" stroke="#5a3e36" stroke-width="5"/>')
svg("oven_door_closed", 220, 220, g(
    '<rect x="6" y="6" width="208" height="208" rx="18" fill="#f58f86"/>'
    '<rect x="30" y="40" width="160" height="130" rx="14" fill="#ffd9a0" fill-opacity="0.35"/>'
    '<rect x="40" y="14" width="140" height="16" rx="8" fill="#c9c3bd"/>'))
svg("oven_door_open", 220, 120, g(
    '<path d="M6 10 L214 10 L200 110 L20 110 Z" fill="#f58f86"/>'
    '<path d="M34 24 L186 24 L176 90 L44 90 Z" fill="#ffd9a0" fill-opacity="0.6"/>'))
svg("oven_light", 160, 130, '<rect x="0" y="0" width="160" height="130" rx="14" fill="#ffb347" fill-opacity="0.55"/>'
    '<ellipse cx="80" cy="110" rx="70" ry="18" fill="#ff7a2f" fill-opacity="0.7"/>')
svg("oven_button", 140, 80, g('<rect x="6" y="6" width="128" height="68" rx="30" fill="#ffd34d"/>'
                              '<circle cx="40" cy="40" r="16" fill="#ef6f6c"/>'
                              '<path d="M66 30 H110 M66 50 H100" fill="none"/>'))
svg("dough", 90, 70, g('<path d="M8 60 Q4 20 45 12 Q86 20 82 60 Z" fill="#fbe8c8"/>') +
    '<path d="M26 40 q10 -10 20 0" fill="none" stroke="#e8cfa6" stroke-width="5" stroke-linecap="round"/>')
svg("bun", 90, 70, g('<path d="M8 60 Q4 14 45 8 Q86 14 82 60 Z" fill="#d9893b"/>') +
    '<path d="M24 34 q10 -8 20 0 M48 28 q10 -8 20 0" fill="none" stroke="#f5c27a" stroke-width="5" stroke-linecap="round"/>'
    '<circle cx="34" cy="48" r="3" fill="#fff6df"/><circle cx="58" cy="46" r="3" fill="#fff6df"/>')

# ---- Coffee, juicer and fruit ----------------------------------------------------------------

svg("coffee_machine", 170, 260, g(
    '<rect x="6" y="6" width="158" height="70" rx="18" fill="#5a3e36"/>'
    '<rect x="16" y="70" width="138" height="140" rx="8" fill="#c9c3bd"/>'
    '<rect x="6" y="204" width="158" height="50" rx="14" fill="#5a3e36"/>'
    '<rect x="66" y="76" width="38" height="26" rx="6" fill="#3d2c28"/>') +
    '<circle cx="44" cy="40" r="14" fill="#7bc86c"/><circle cx="126" cy="40" r="14" fill="#ef6f6c"/>')
svg("coffee_stream", 24, 100, '<rect x="4" y="0" width="16" height="100" rx="8" fill="#7a4a2e"/>'
    '<rect x="8" y="6" width="5" height="80" rx="2" fill="#a8734f"/>')
for name, colour in (("cup", "#72b9e8"), ("cup2", "#f7a8c4")):
    svg(name, 80, 70, g(f'<path d="M10 14 H60 V48 Q60 64 35 64 Q10 64 10 48 Z" fill="{colour}"/>'
                        '<path d="M60 22 Q76 24 74 36 Q72 46 60 44" fill="none"/>'
                        '<ellipse cx="35" cy="14" rx="25" ry="6" fill="#7a4a2e" stroke-width="4"/>'))
svg("juicer", 150, 210, g(
    '<path d="M20 60 H130 L118 176 H32 Z" fill="#7bc86c"/>'
    '<rect x="10" y="170" width="130" height="34" rx="14" fill="#5a3e36"/>'
    '<path d="M40 60 Q75 10 110 60 Z" fill="#ffd34d"/>'
    '<circle cx="75" cy="120" r="24" fill="#ffffff"/>') +
    '<path d="M63 120 L87 120 M75 108 L75 132" stroke="#5a3e36" stroke-width="6" stroke-linecap="round"/>')
svg("juicer_glow", 60, 60, '<circle cx="30" cy="30" r="28" fill="#ffd34d" fill-opacity="0.8"/>')
svg("jug", 110, 170, g('<path d="M14 20 H84 L90 150 Q90 164 76 164 H22 Q8 164 8 150 Z" fill="#e6f6ff" fill-opacity="0.7"/>'
                       '<path d="M88 46 Q108 50 104 84 Q100 110 88 110" fill="none"/>'))
svg("jug_front", 110, 170, '<path d="M22 40 L20 140" stroke="#ffffff" stroke-width="8" stroke-linecap="round" fill="none"/>'
    f'<path d="M14 20 H84" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>')
for name, colour, swirl in (("juice_orange", "#ffa53b", "#ffd08a"), ("juice_red", "#ef4f5f", "#f7a8c4"),
                            ("juice_green", "#8fd36b", "#d4f2b8"), ("juice_purple", "#9b6bd3", "#d6c2f2")):
    svg(name, 76, 110, f'<path d="M4 6 Q38 0 72 6 L74 96 Q74 106 64 106 H12 Q2 106 2 96 Z" fill="{colour}"/>'
        f'<path d="M14 24 Q40 14 60 34 Q40 30 26 46" fill="none" stroke="{swirl}" stroke-width="7" stroke-linecap="round"/>'
        f'<circle cx="56" cy="70" r="7" fill="{swirl}"/><circle cx="20" cy="84" r="4" fill="{swirl}"/>')
svg("orange", 70, 70, g('<circle cx="35" cy="38" r="28" fill="#ffa53b"/>'
                        '<path d="M35 10 Q44 2 54 8 Q46 16 35 10 Z" fill="#7bc86c" stroke-width="4"/>'))
svg("lemon", 76, 60, g('<ellipse cx="38" cy="32" rx="32" ry="23" fill="#ffe45c"/>'))
svg("strawberry", 64, 70, g('<path d="M8 20 Q32 12 56 20 Q60 46 32 66 Q4 46 8 20 Z" fill="#ef4f5f"/>'
                            '<path d="M14 18 L22 6 L32 14 L42 6 L50 18 Z" fill="#7bc86c" stroke-width="4"/>') +
    "".join(f'<circle cx="{x}" cy="{y}" r="2.5" fill="#ffe45c"/>' for x, y in ((22, 30), (40, 30), (30, 42), (20, 46), (44, 44), (32, 56))))

# ---- Furniture, glasses, sauces, hints -------------------------------------------------------

svg("table", 600, 260, g(
    '<rect x="90" y="90" width="26" height="166" rx="8" fill="#c98b52"/>'
    '<rect x="484" y="90" width="26" height="166" rx="8" fill="#c98b52"/>'
    '<ellipse cx="300" cy="92" rx="292" ry="72" fill="#e8a866"/>'
    '<ellipse cx="300" cy="80" rx="280" ry="64" fill="#f7c98e"/>'))
svg("shelf", 700, 40, g('<rect x="6" y="6" width="688" height="22" rx="10" fill="#c98b52"/>'
                        '<path d="M60 28 L80 38 M640 28 L620 38" fill="none"/>'))
svg("small_shelf", 300, 40, g('<rect x="6" y="6" width="288" height="22" rx="10" fill="#c98b52"/>'))
svg("counter", 520, 280, g('<rect x="6" y="20" width="508" height="254" rx="10" fill="#f7c98e"/>'
                           '<rect x="0" y="4" width="520" height="30" rx="12" fill="#ffffff"/>'
                           '<rect x="30" y="60" width="210" height="190" rx="14" fill="#f9d9ad"/>'
                           '<rect x="280" y="60" width="210" height="190" rx="14" fill="#f9d9ad"/>'
                           '<circle cx="220" cy="150" r="9" fill="#ffd34d"/><circle cx="300" cy="150" r="9" fill="#ffd34d"/>'))
for i, (frame, lens) in enumerate((("#ef6f6c", "#cdeffd"), ("#72b9e8", "#e6f6ff"), ("#7bc86c", "#efffe0"),
                                   ("#9b6bd3", "#f1e6ff"), ("#ffa53b", "#fff2d6"), ("#3d2c28", "#6b6f80")), 1):
    svg(f"glasses{i}", 110, 44, g(
        f'<circle cx="28" cy="24" r="18" fill="{lens}" stroke="{frame}" stroke-width="8"/>'
        f'<circle cx="82" cy="24" r="18" fill="{lens}" stroke="{frame}" stroke-width="8"/>'
        f'<path d="M46 22 Q55 14 64 22" fill="none" stroke="{frame}" stroke-width="7"/>'
        f'<path d="M10 20 L2 14 M100 20 L108 14" fill="none" stroke="{frame}" stroke-width="6"/>', 0))
svg("ketchup", 50, 110, g('<path d="M10 40 Q10 30 18 28 H32 Q40 30 40 40 V100 Q40 106 34 106 H16 Q10 106 10 100 Z" fill="#ef4f5f"/>'
                          '<rect x="17" y="8" width="16" height="22" rx="4" fill="#ffffff"/>') +
    '<rect x="15" y="56" width="20" height="26" rx="6" fill="#ffffff"/>')
svg("ketchup_squeeze", 50, 110, g('<path d="M10 40 Q10 30 18 28 H32 Q40 30 40 40 Q34 70 40 100 Q40 106 34 106 H16 Q10 106 10 100 Q16 70 10 40 Z" fill="#ef4f5f"/>'
                                  '<rect x="17" y="8" width="16" height="22" rx="4" fill="#ffffff"/>') +
    '<circle cx="25" cy="3" r="4" fill="#ef4f5f"/>')
svg("hint_arrow", 100, 120, g('<path d="M30 8 H70 V60 H94 L50 112 L6 60 H30 Z" fill="#ffd34d"/>'))
svg("door_frame", 220, 420, g('<rect x="6" y="6" width="208" height="414" rx="14" fill="#c98b52"/>'
                              '<rect x="22" y="22" width="176" height="398" rx="8" fill="#3d2c28"/>'))
svg("door_panel", 176, 398, g('<rect x="3" y="3" width="170" height="395" rx="8" fill="#8fd3a3"/>'
                              '<circle cx="88" cy="80" r="40" fill="#b5e3f7"/>'
                              '<rect x="30" y="170" width="116" height="180" rx="12" fill="#b8e6c4"/>'
                              '<rect x="146" y="200" width="14" height="40" rx="7" fill="#ffd34d"/>') +
    '<path d="M70 64 q18 -14 36 0" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')

# ---- The room behind everything --------------------------------------------------------------
# Wall down to y 830, skirting 830-860, tiled floor from y 860.
tiles = "".join(f'<rect x="{x}" y="{y}" width="80" height="55" fill="{c}"/>'
                for yi, y in enumerate(range(860, 1080, 55))
                for xi, x in enumerate(range(0, 1920, 80))
                for c in [("#f7e1c8" if (xi + yi) % 2 else "#fff2e2")])
wall_tiles = "".join(f'<rect x="{x + 4}" y="{y + 4}" width="52" height="52" rx="8" fill="#c9efd6"/>'
                     for y in range(660, 820, 60) for x in range(0, 1920, 60))
svg("background", 1920, 1080,
    '<rect x="0" y="0" width="1920" height="660" fill="#e4f7ea"/>'
    + "".join(f'<rect x="{x}" y="36" width="40" height="624" fill="#d6f1de"/>' for x in range(40, 1920, 120))
    + '<rect x="0" y="640" width="1920" height="200" fill="#b0e2c0"/>' + wall_tiles
    + f'<rect x="-10" y="-10" width="1940" height="46" fill="#ffd8b5" stroke="{INK}" stroke-width="6"/>'
    + f'<rect x="-10" y="626" width="1940" height="24" fill="#f9a04b" stroke="{INK}" stroke-width="6"/>'
    + f'<rect x="-10" y="830" width="1940" height="34" fill="#f9a04b" stroke="{INK}" stroke-width="6"/>'
    + tiles
    # a menu board with pictures (a child cannot read, so it shows food)
    + g('<rect x="1530" y="290" width="250" height="170" rx="18" fill="#3d6b52"/>'
        '<rect x="1546" y="306" width="218" height="138" rx="10" fill="#4f8a69"/>')
    + '<circle cx="1600" cy="350" r="22" fill="#e0a35c"/><rect x="1645" y="330" width="70" height="40" rx="10" fill="#f2b35e"/>'
    + '<path d="M1580 410 L1620 380 L1624 420 Z" fill="#f7c35e"/><rect x="1650" y="390" width="28" height="40" rx="6" fill="#ef6f6c"/>'
    + '<rect x="1690" y="385" width="40" height="45" rx="8" fill="#ffa53b"/>'
    # bunting
    + "".join(f'<path d="M{x} 60 L{x + 60} 60 L{x + 30} 110 Z" fill="{c}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
              for x, c in zip(range(40, 1900, 90), ["#ef6f6c", "#ffd34d", "#72b9e8", "#7bc86c", "#f7a8c4"] * 5))
    + f'<path d="M20 60 H1900" stroke="{INK}" stroke-width="5"/>')
