#!/usr/bin/env python3
"""Writes the garden's sprites that come in many colours or looks into content/sprites/garden/.

Usage: tools/make_garden_sprites.py [OUTPUT_DIR]

The painting game needs every picture once as a line drawing and once coloured in each paint
colour, the brush tip in each colour, and a pot per colour; the balloons and the flower pots come
in several looks. Drawing them from one description keeps the looks in step. The output is plain
SVG (shapes, strokes, no text, masks or styles) and deterministic; the files are committed.
"""
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites", "garden")
INK = "#5a3e36"

# Paint colours by colour index (the pot names map onto these in the game).
PAINT = ["#ef5a5a", "#f9a04b", "#ffd54a", "#6cc46a", "#3fc1c0", "#4a90e2", "#9b6bd6", "#f58fc0"]


def mix(a, b, t):
    """Colour a moved toward b by t (0..1)."""
    pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))


def light(c, t=0.55):
    return mix(c, "#ffffff", t)


def dark(c, t=0.3):
    return mix(c, "#3a2a26", t)


def svg(w, h, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n  <!-- {note} -->\n{body}</svg>\n')


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(text)


# ---- The pictures to paint ---------------------------------------------------------------------
# Each part is (svg element with {fill}, role); the roles pick the fill in every version.

BOY = [
    ('<path d="M118 250 H146 V322 H112 Z" fill="{fill}"/>', "trousers"),
    ('<path d="M154 250 H182 L188 322 H154 Z" fill="{fill}"/>', "trousers"),
    ('<rect x="100" y="316" width="52" height="24" rx="12" fill="{fill}"/>', "shoes"),
    ('<rect x="150" y="316" width="52" height="24" rx="12" fill="{fill}"/>', "shoes"),
    ('<path d="M96 170 Q70 200 62 248 Q74 258 86 250 Q92 214 110 196 Z" fill="{fill}"/>', "shirt"),
    ('<path d="M204 170 Q230 200 238 248 Q226 258 214 250 Q208 214 190 196 Z" fill="{fill}"/>',
     "shirt"),
    ('<circle cx="72" cy="256" r="15" fill="{fill}"/>', "skin"),
    ('<circle cx="228" cy="256" r="15" fill="{fill}"/>', "skin"),
    ('<path d="M100 166 Q150 148 200 166 L190 262 H110 Z" fill="{fill}"/>', "shirt"),
    ('<path d="M128 208 L150 190 L172 208 L150 232 Z" fill="{fill}"/>', "badge"),
    ('<circle cx="150" cy="96" r="60" fill="{fill}"/>', "skin"),
    ('<circle cx="90" cy="100" r="13" fill="{fill}"/>', "skin"),
    ('<circle cx="210" cy="100" r="13" fill="{fill}"/>', "skin"),
    ('<path d="M92 88 Q96 30 150 32 Q206 30 210 88 Q188 60 160 66 Q130 54 92 88 Z" fill="{fill}"/>',
     "hair"),
]
BOY_FACE = ('<circle cx="128" cy="100" r="7" fill="{ink}"/><circle cx="172" cy="100" r="7" '
            'fill="{ink}"/><path d="M126 126 Q150 146 174 126" fill="none" stroke="{ink}" '
            'stroke-width="6" stroke-linecap="round"/>')

GIRL = [
    ('<rect x="122" y="270" width="22" height="52" fill="{fill}"/>', "skin"),
    ('<rect x="156" y="270" width="22" height="52" fill="{fill}"/>', "skin"),
    ('<rect x="106" y="316" width="46" height="24" rx="12" fill="{fill}"/>', "shoes"),
    ('<rect x="150" y="316" width="46" height="24" rx="12" fill="{fill}"/>', "shoes"),
    ('<path d="M104 172 Q76 200 66 240 Q78 250 90 242 Q98 210 114 196 Z" fill="{fill}"/>', "skin"),
    ('<path d="M196 172 Q224 200 234 240 Q222 250 210 242 Q202 210 186 196 Z" fill="{fill}"/>',
     "skin"),
    ('<path d="M112 164 Q150 150 188 164 L236 284 Q150 300 64 284 Z" fill="{fill}"/>', "shirt"),
    ('<path d="M74 262 Q150 280 226 262 L232 280 Q150 298 68 280 Z" fill="{fill}"/>', "badge"),
    ('<circle cx="70" cy="82" r="30" fill="{fill}"/>', "hair"),
    ('<circle cx="230" cy="82" r="30" fill="{fill}"/>', "hair"),
    ('<circle cx="150" cy="96" r="60" fill="{fill}"/>', "skin"),
    ('<path d="M90 96 Q90 30 150 30 Q210 30 210 96 Q196 62 150 60 Q104 62 90 96 Z" fill="{fill}"/>',
     "hair"),
    ('<path d="M150 34 L136 14 L150 22 L164 14 Z" fill="{fill}"/>', "badge"),
]
GIRL_FACE = ('<circle cx="128" cy="100" r="7" fill="{ink}"/><circle cx="172" cy="100" r="7" '
             'fill="{ink}"/><path d="M128 126 Q150 144 172 126" fill="none" stroke="{ink}" '
             'stroke-width="6" stroke-linecap="round"/><circle cx="112" cy="120" r="9" '
             'fill="{cheek}"/><circle cx="188" cy="120" r="9" fill="{cheek}"/>')


def fills_for(colour):
    """Fills by role for a picture coloured in one paint colour."""
    return {"skin": light(colour, 0.62), "hair": dark(colour, 0.35), "shirt": colour,
            "trousers": dark(colour, 0.18), "shoes": dark(colour, 0.45),
            "badge": light(colour, 0.3)}


def picture(parts, face, fills, cheek, note):
    body = [f'  <g stroke="{INK}" stroke-width="6" stroke-linejoin="round">']
    for element, role in parts:
        body.append("    " + element.format(fill=fills[role]))
    body.append("  </g>")
    body.append("  " + face.format(ink=INK, cheek=cheek))
    return svg(300, 360, "\n".join(body) + "\n", note)


def pictures():
    white = {role: "#ffffff" for role in ("skin", "hair", "shirt", "trousers", "shoes", "badge")}
    for name, parts, face in (("boy", BOY, BOY_FACE), ("girl", GIRL, GIRL_FACE)):
        write(f"paint_{name}_lines.svg",
              picture(parts, face, white, "#ffffff", f"the {name} to paint: lines only"))
        for i, colour in enumerate(PAINT):
            write(f"paint_{name}_{i}.svg",
                  picture(parts, face, fills_for(colour), light(colour, 0.2),
                          f"the {name} painted in colour {i}"))


# ---- Brush tips and paint pots -----------------------------------------------------------------

def tip(colour, note):
    body = (f'  <path d="M12 4 H48 Q56 34 44 56 Q32 70 30 70 Q28 70 16 56 Q4 34 12 4 Z" '
            f'fill="{colour}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
            f'  <path d="M22 14 Q18 34 26 52" fill="none" stroke="{light(colour, 0.5)}" '
            f'stroke-width="5" stroke-linecap="round"/>\n')
    return svg(60, 70, body, note)


def paint_pot(colour, note):
    body = (f'  <g stroke="{INK}" stroke-width="5" stroke-linejoin="round">\n'
            f'    <path d="M12 24 H84 L78 90 Q48 98 18 90 Z" fill="#f4f7fb"/>\n'
            f'    <path d="M15 44 Q48 52 81 44 L78 90 Q48 98 18 90 Z" fill="{colour}"/>\n'
            f'    <rect x="6" y="14" width="84" height="16" rx="8" fill="{light(colour, 0.35)}"/>\n'
            f'  </g>\n'
            f'  <path d="M28 30 Q24 40 30 42 Q34 40 30 30" fill="{colour}" stroke="{INK}" '
            f'stroke-width="3"/>\n'
            f'  <path d="M26 56 V78" stroke="{light(colour, 0.55)}" stroke-width="6" '
            f'stroke-linecap="round"/>\n')
    return svg(96, 100, body, note)


def brushes():
    write("brush_tip_clean.svg", tip("#f3e3c4", "the brush tip, clean"))
    for i, colour in enumerate(PAINT):
        write(f"brush_tip_{i}.svg", tip(colour, f"the brush tip in colour {i}"))
        write(f"paint_pot_{i}.svg", paint_pot(colour, f"a paint pot of colour {i}"))


# ---- Balloons ----------------------------------------------------------------------------------

# (colour, string length, how far the string's end lies to the side of the balloon): the strings of
# the bunch meet at the gift box they are tied to.
BALLOONS = [("#ef5a5a", 302, 95), ("#ffd54a", 337, 40), ("#4a90e2", 247, -10), ("#6cc46a", 322, -55),
            ("#9b6bd6", 262, -100)]


def balloons():
    for i, (colour, string, dx) in enumerate(BALLOONS):
        h = 160 + string
        w = 120 + 2 * abs(dx)
        c = w // 2
        end = c + dx
        body = (f'  <path d="M{c} 150 Q{c + dx * 0.2 + (12 if i % 2 else -12):.0f} '
                f'{150 + string * 0.45:.0f} {c + dx * 0.6:.0f} {150 + string * 0.7:.0f} '
                f'T{end} {h - 4}" fill="none" stroke="{INK}" stroke-width="4" '
                f'stroke-linecap="round"/>\n'
                f'  <g stroke="{INK}" stroke-width="6" stroke-linejoin="round">\n'
                f'    <path d="M{c - 8} 146 L{c + 8} 146 L{c + 4} 136 L{c - 4} 136 Z" '
                f'fill="{dark(colour, 0.15)}"/>\n'
                f'    <ellipse cx="{c}" cy="72" rx="54" ry="66" fill="{colour}"/>\n'
                f'  </g>\n'
                f'  <path d="M{c - 30} 52 Q{c - 24} 28 {c - 4} 22" fill="none" '
                f'stroke="{light(colour, 0.6)}" stroke-width="9" stroke-linecap="round"/>\n')
        write(f"balloon_{i}.svg", svg(w, h, body, f"balloon {i} on its string"))


# ---- Flower pots: pot i and flower i belong together ---------------------------------------------

POTS = [("#e58a5b", "#c46a3e"), ("#6fb7e8", "#ffffff"), ("#ffd54a", "#f9a04b"),
        ("#f58fc0", "#ffffff")]


def pots():
    for i, (colour, trim) in enumerate(POTS):
        deco = {0: f'<path d="M30 62 H120" stroke="{trim}" stroke-width="8"/>',
                1: "".join(f'<circle cx="{x}" cy="72" r="7" fill="{trim}"/>'
                           for x in (48, 75, 102)),
                2: f'<path d="M34 58 Q75 74 116 58 M38 82 Q75 98 112 82" fill="none" '
                   f'stroke="{trim}" stroke-width="7"/>',
                3: "".join(f'<path d="M{x} 60 l8 10 l-8 10 l-8 -10 Z" fill="{trim}"/>'
                           for x in (50, 75, 100))}[i]
        body = (f'  <g stroke="{INK}" stroke-width="6" stroke-linejoin="round">\n'
                f'    <path d="M22 30 H128 L114 104 Q75 110 36 104 Z" fill="{colour}"/>\n'
                f'    <rect x="12" y="8" width="126" height="30" rx="12" '
                f'fill="{light(colour, 0.25)}"/>\n'
                f'  </g>\n  {deco}\n')
        write(f"pot_{i}.svg", svg(150, 112, body, f"flower pot look {i}"))

    stem = (f'<path d="M75 168 V70" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
            f'<path d="M75 168 V70" stroke="#6cc46a" stroke-width="7" stroke-linecap="round"/>'
            f'<path d="M75 130 Q40 120 34 96 Q62 96 75 122 Z" fill="#8fd37f" stroke="{INK}" '
            f'stroke-width="5"/><path d="M75 146 Q110 136 118 112 Q88 112 75 138 Z" '
            f'fill="#8fd37f" stroke="{INK}" stroke-width="5"/>')
    heads = [
        # a red tulip
        f'<path d="M46 34 L60 50 L75 26 L90 50 L104 34 Q110 84 75 88 Q40 84 46 34 Z" '
        f'fill="#ef5a5a" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
        f'<path d="M60 52 Q62 72 72 80" fill="none" stroke="#f8a3a3" stroke-width="6" '
        f'stroke-linecap="round"/>',
        # a sunflower
        "".join(f'<ellipse cx="75" cy="22" rx="13" ry="24" fill="#ffd54a" stroke="{INK}" '
                f'stroke-width="5" transform="rotate({a} 75 58)"/>' for a in range(0, 360, 40))
        + f'<circle cx="75" cy="58" r="22" fill="#a0673a" stroke="{INK}" stroke-width="6"/>',
        # a purple daisy
        "".join(f'<ellipse cx="75" cy="26" rx="11" ry="22" fill="#b893e6" stroke="{INK}" '
                f'stroke-width="5" transform="rotate({a} 75 56)"/>' for a in range(0, 360, 45))
        + f'<circle cx="75" cy="56" r="16" fill="#ffd54a" stroke="{INK}" stroke-width="6"/>',
        # a pink rose
        f'<circle cx="75" cy="54" r="36" fill="#f58fc0" stroke="{INK}" stroke-width="6"/>'
        f'<path d="M75 54 m-18 0 a18 18 0 1 1 18 18 M62 40 Q75 30 90 42" fill="none" '
        f'stroke="{INK}" stroke-width="5" stroke-linecap="round"/>',
    ]
    for i, head in enumerate(heads):
        write(f"flower_{i}.svg",
              svg(150, 170, f"  {stem}\n  {head}\n", f"the flower that goes with pot {i}"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    pictures()
    brushes()
    balloons()
    pots()
    print("make_garden_sprites: wrote", len(os.listdir(OUT)), "files to", os.path.normpath(OUT))
