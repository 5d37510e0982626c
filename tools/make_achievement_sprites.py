#!/usr/bin/env python3
"""Writes the achievements' pictures (content/sprites/achievements/): the panel, its cards and
popups, and one badge per achievement in two states: "_on" (earned: gold, in colour) and "_off"
(still to do: pale, in soft greys). Run from the repository root; the SVG files are committed."""

import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "content" / "sprites" / "achievements"
INK = "#5a3e36"

# Pictograms in a 200x200 box centred on (100, 104); colours are tokens, filled per state.
PICTURES = {
    "BronzeFree": """
  <path d="M62 70 Q40 70 42 90 Q44 108 68 110" fill="none" stroke="{ink}" stroke-width="7"/>
  <path d="M138 70 Q160 70 158 90 Q156 108 132 110" fill="none" stroke="{ink}" stroke-width="7"/>
  <rect x="72" y="140" width="56" height="16" rx="6" fill="{c}" stroke="{ink}" stroke-width="6"/>
  <rect x="90" y="118" width="20" height="24" fill="{b}" stroke="{ink}" stroke-width="6"/>
  <path d="M60 60 H140 V84 Q140 122 100 122 Q60 122 60 84 Z" fill="{a}" stroke="{ink}" stroke-width="7" stroke-linejoin="round"/>
  <path d="M76 70 V88" stroke="{hi}" stroke-width="7" stroke-linecap="round"/>""",
    "fridge": """
  <rect x="64" y="44" width="72" height="116" rx="14" fill="{a}" stroke="{ink}" stroke-width="7"/>
  <path d="M64 88 H136" stroke="{ink}" stroke-width="6"/>
  <rect x="120" y="58" width="7" height="20" rx="3" fill="{ink}"/>
  <rect x="120" y="100" width="7" height="28" rx="3" fill="{ink}"/>
  <circle cx="88" cy="120" r="12" fill="{b}" stroke="{ink}" stroke-width="5"/>
  <path d="M74 54 V76" stroke="{hi}" stroke-width="6" stroke-linecap="round"/>""",
    "vaccum": """
  <path d="M96 98 Q96 50 126 48 Q150 48 150 74 V142" fill="none" stroke="{ink}" stroke-width="8" stroke-linecap="round"/>
  <rect x="132" y="138" width="40" height="16" rx="7" fill="{b}" stroke="{ink}" stroke-width="6"/>
  <ellipse cx="84" cy="128" rx="40" ry="30" fill="{a}" stroke="{ink}" stroke-width="7"/>
  <circle cx="60" cy="156" r="10" fill="{c}" stroke="{ink}" stroke-width="5"/>
  <circle cx="108" cy="156" r="10" fill="{c}" stroke="{ink}" stroke-width="5"/>
  <path d="M62 118 Q70 106 84 104" fill="none" stroke="{hi}" stroke-width="6" stroke-linecap="round"/>""",
    "firstaid": """
  <g transform="rotate(-35 100 104)">
    <rect x="40" y="78" width="120" height="52" rx="24" fill="{a}" stroke="{ink}" stroke-width="7"/>
    <rect x="80" y="84" width="40" height="40" rx="8" fill="{b}" stroke="{ink}" stroke-width="5"/>
    <circle cx="58" cy="96" r="3.5" fill="{ink}"/><circle cx="58" cy="112" r="3.5" fill="{ink}"/>
    <circle cx="142" cy="96" r="3.5" fill="{ink}"/><circle cx="142" cy="112" r="3.5" fill="{ink}"/>
  </g>
  <path d="M150 46 V70 M138 58 H162" stroke="{c}" stroke-width="9" stroke-linecap="round"/>""",
    "beds": """
  <rect x="40" y="70" width="12" height="86" rx="5" fill="{c}" stroke="{ink}" stroke-width="5"/>
  <rect x="148" y="100" width="12" height="56" rx="5" fill="{c}" stroke="{ink}" stroke-width="5"/>
  <rect x="46" y="118" width="108" height="22" rx="8" fill="{c}" stroke="{ink}" stroke-width="6"/>
  <ellipse cx="74" cy="106" rx="20" ry="13" fill="#ffffff" stroke="{ink}" stroke-width="5"/>
  <path d="M90 120 Q92 94 120 96 Q150 98 152 120 Z" fill="{a}" stroke="{ink}" stroke-width="6" stroke-linejoin="round"/>
  <text x="128" y="72" font-family="sans-serif" font-weight="bold" font-size="26" fill="{b}">z</text>
  <text x="146" y="54" font-family="sans-serif" font-weight="bold" font-size="20" fill="{b}">z</text>""",
    "glasses": """
  <path d="M40 96 Q36 80 48 76 M160 96 Q164 80 152 76" fill="none" stroke="{ink}" stroke-width="6" stroke-linecap="round"/>
  <circle cx="70" cy="108" r="28" fill="{b}" stroke="{a}" stroke-width="10"/>
  <circle cx="130" cy="108" r="28" fill="{b}" stroke="{a}" stroke-width="10"/>
  <circle cx="70" cy="108" r="34" fill="none" stroke="{ink}" stroke-width="4"/>
  <circle cx="130" cy="108" r="34" fill="none" stroke="{ink}" stroke-width="4"/>
  <path d="M94 100 Q100 92 106 100" fill="none" stroke="{ink}" stroke-width="7" stroke-linecap="round"/>
  <path d="M58 98 L68 90 M118 98 L128 90" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>""",
    "juice": """
  <path d="M112 36 L104 86" stroke="{c}" stroke-width="8" stroke-linecap="round"/>
  <path d="M66 66 H134 L124 158 H76 Z" fill="#ffffff" stroke="{ink}" stroke-width="7" stroke-linejoin="round"/>
  <path d="M70 92 H130 L124 152 H76 Z" fill="{a}"/>
  <circle cx="134" cy="70" r="20" fill="{b}" stroke="{ink}" stroke-width="5"/>
  <path d="M134 54 V86 M120 62 L148 78 M120 78 L148 62" stroke="{hi}" stroke-width="3"/>
  <path d="M82 102 V136" stroke="{hi}" stroke-width="6" stroke-linecap="round"/>""",
    "baloons": """
  <path d="M100 132 Q90 150 104 164 Q114 174 102 184" fill="none" stroke="{ink}" stroke-width="4"/>
  <ellipse cx="100" cy="86" rx="38" ry="46" fill="{a}" stroke="{ink}" stroke-width="7"/>
  <path d="M92 130 L108 130 L100 140 Z" fill="{a}" stroke="{ink}" stroke-width="5" stroke-linejoin="round"/>
  <path d="M78 70 Q82 56 94 52" fill="none" stroke="{hi}" stroke-width="8" stroke-linecap="round"/>
  <circle cx="150" cy="60" r="12" fill="{b}" stroke="{ink}" stroke-width="5"/>
  <circle cx="50" cy="130" r="9" fill="{c}" stroke="{ink}" stroke-width="4"/>""",
    "colour": """
  <path d="M46 150 Q60 120 86 132 Q108 142 92 160 Q70 178 46 150 Z" fill="{b}" stroke="{ink}" stroke-width="6"/>
  <g transform="rotate(40 110 90)">
    <rect x="100" y="26" width="20" height="80" rx="9" fill="{c}" stroke="{ink}" stroke-width="6"/>
    <rect x="96" y="102" width="28" height="20" rx="4" fill="#d8d8e0" stroke="{ink}" stroke-width="6"/>
    <path d="M98 122 Q96 150 110 160 Q124 150 122 122 Z" fill="{a}" stroke="{ink}" stroke-width="6" stroke-linejoin="round"/>
  </g>""",
    "skull": """
  <path d="M56 100 Q54 48 100 46 Q146 48 144 100 Q144 122 128 128 V150 H72 V128 Q56 122 56 100 Z" fill="{a}" stroke="{ink}" stroke-width="7" stroke-linejoin="round"/>
  <ellipse cx="80" cy="98" rx="14" ry="16" fill="{ink}"/>
  <ellipse cx="120" cy="98" rx="14" ry="16" fill="{ink}"/>
  <path d="M100 112 L92 126 H108 Z" fill="{ink}"/>
  <path d="M86 140 V150 M100 140 V150 M114 140 V150" stroke="{ink}" stroke-width="5"/>
  <path d="M70 76 Q76 60 92 56" fill="none" stroke="{hi}" stroke-width="6" stroke-linecap="round"/>""",
    "x_rays": """
  <rect x="40" y="46" width="120" height="116" rx="14" fill="{b}" stroke="{ink}" stroke-width="7"/>
  <g fill="#ffffff" stroke="{a}" stroke-width="4">
    <circle cx="76" cy="80" r="11"/><circle cx="88" cy="70" r="11"/>
    <circle cx="112" cy="138" r="11"/><circle cx="124" cy="128" r="11"/>
    <path d="M82 76 L120 132" stroke-width="16" stroke-linecap="round"/>
  </g>
  <path d="M82 76 L120 132" stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>""",
    "treadmills": """
  <path d="M140 140 L150 62 H126" fill="none" stroke="{ink}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>
  <rect x="116" y="52" width="40" height="18" rx="7" fill="{b}" stroke="{ink}" stroke-width="5"/>
  <rect x="36" y="132" width="128" height="26" rx="13" fill="{a}" stroke="{ink}" stroke-width="7"/>
  <circle cx="52" cy="145" r="6" fill="{ink}"/><circle cx="148" cy="145" r="6" fill="{ink}"/>
  <path d="M66 145 H134" stroke="{hi}" stroke-width="4" stroke-dasharray="8 8"/>
  <path d="M66 112 Q82 98 98 112 M74 96 Q90 82 106 96" fill="none" stroke="{c}" stroke-width="6" stroke-linecap="round"/>""",
    "gayni_bed": """
  <circle cx="100" cy="98" r="46" fill="{a}" stroke="{ink}" stroke-width="7"/>
  <path d="M86 54 Q100 40 108 56" fill="none" stroke="{ink}" stroke-width="6" stroke-linecap="round"/>
  <circle cx="84" cy="94" r="6" fill="{ink}"/><circle cx="116" cy="94" r="6" fill="{ink}"/>
  <circle cx="72" cy="112" r="8" fill="{c}" opacity="0.7"/><circle cx="128" cy="112" r="8" fill="{c}" opacity="0.7"/>
  <circle cx="100" cy="124" r="14" fill="{b}" stroke="{ink}" stroke-width="5"/>
  <circle cx="100" cy="124" r="5" fill="#ffffff"/>""",
}

# Colours of each picture: a = main, b = second, c = third, hi = highlight.
COLOURS = {
    "BronzeFree": ("#d68a4a", "#b86e35", "#9a5a2a"),
    "fridge": ("#bfe6f2", "#ff8f8f", "#ffffff"),
    "vaccum": ("#ff9b7a", "#7fc8f0", "#5a3e36"),
    "firstaid": ("#ffd0a8", "#ffffff", "#ff6f6f"),
    "beds": ("#8fd0f0", "#9b7fd1", "#c98b52"),
    "glasses": ("#6fa8dc", "#e6f4ff", "#ffffff"),
    "juice": ("#ffb23f", "#ffd45c", "#ff6f9f"),
    "baloons": ("#ff6f8f", "#7fc8f0", "#9be38a"),
    "colour": ("#ff6f6f", "#7fc8f0", "#ffcf6a"),
    "skull": ("#fffaf0", "#ffffff", "#ffffff"),
    "x_rays": ("#9bc8e8", "#3d4f73", "#ffffff"),
    "treadmills": ("#8fd08a", "#ffb23f", "#ff8f8f"),
    "gayni_bed": ("#ffd9b8", "#8fd0f0", "#ff9b9b"),
}


def grey(colour):
    """The same lightness in a soft lilac grey: a picture still to earn."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    y = int(0.3 * r + 0.59 * g + 0.11 * b)
    y = 150 + (y * 90) // 255
    return "#%02x%02x%02x" % (y, y - 6, min(255, y + 10))


def badge(key, earned):
    a, b, c = COLOURS[key]
    if earned:
        ring, face, ink, hi = "#f5b83d", "#ffe68a", INK, "#fff3b8"
        ribbon = f"""
  <path d="M58 160 L44 198 L66 190 L76 206 L90 170 Z" fill="#ff7b7b" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>
  <path d="M142 160 L156 198 L134 190 L124 206 L110 170 Z" fill="#ff7b7b" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>"""
    else:
        a, b, c = grey(a), grey(b), grey(c)
        ring, face, ink, hi = "#d9d0e2", "#f1edf5", "#9a8fa6", "#ffffff"
        ribbon = ""
    picture = PICTURES[key].format(a=a, b=b, c=c, ink=ink, hi=hi)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="200" height="212" viewBox="0 0 200 212">{ribbon}
  <circle cx="100" cy="110" r="92" fill="{INK}"/>
  <circle cx="100" cy="104" r="92" fill="{ring}" stroke="{INK}" stroke-width="7"/>
  <circle cx="100" cy="104" r="76" fill="{face}"/>
  <path d="M44 74 Q56 42 88 34" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round" opacity="0.8"/>{picture}
</svg>
"""


def rounded_panel(w, h, fill, rim, inner, r=52):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <rect x="10" y="22" width="{w - 20}" height="{h - 32}" rx="{r}" fill="{INK}"/>
  <rect x="10" y="10" width="{w - 20}" height="{h - 32}" rx="{r}" fill="{rim}" stroke="{INK}" stroke-width="9"/>
  <rect x="30" y="30" width="{w - 60}" height="{h - 72}" rx="{r - 18}" fill="{inner}"/>
  <path d="M{r + 20} 24 H{w - r - 20}" stroke="#ffffff" stroke-width="8" stroke-linecap="round" opacity="0.7"/>
</svg>
"""


FRAMES = {
    "board.svg": rounded_panel(1760, 940, None, "#ffd8b5", "#fff3e4", 70),
    "card.svg": rounded_panel(300, 700, None, "#c9e8f5", "#ffffff", 40),
    "popup_points.svg": rounded_panel(720, 190, None, "#c9b6ea", "#fffaf2", 60),
    "popup_unlock.svg": rounded_panel(940, 300, None, "#ffd45c", "#fff8dc", 80),
    "bar_back.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="250" height="40" viewBox="0 0 250 40">
  <rect x="3" y="3" width="244" height="34" rx="17" fill="#efe6dc" stroke="{INK}" stroke-width="6"/>
</svg>
""",
    "bar_fill.svg": """<svg xmlns="http://www.w3.org/2000/svg" width="236" height="26" viewBox="0 0 236 26">
  <rect x="0" y="0" width="236" height="26" rx="13" fill="#7fd06a"/>
  <path d="M12 8 H224" stroke="#c8f5b8" stroke-width="5" stroke-linecap="round"/>
</svg>
""",
    "reward_tag.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="240" height="100" viewBox="0 0 240 100">
  <rect x="6" y="14" width="228" height="80" rx="40" fill="{INK}"/>
  <rect x="6" y="6" width="228" height="80" rx="40" fill="#fff1c9" stroke="{INK}" stroke-width="6"/>
  <path d="M62 18 L71 38 L93 40 L76 54 L82 76 L62 64 L42 76 L48 54 L31 40 L53 38 Z" fill="#ffd45c" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>
</svg>
""",
    "claim_button.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="240" height="130" viewBox="0 0 240 130">
  <rect x="8" y="20" width="224" height="104" rx="48" fill="{INK}"/>
  <rect x="8" y="8" width="224" height="104" rx="48" fill="#7fd06a" stroke="{INK}" stroke-width="7"/>
  <path d="M40 28 H190" stroke="#c8f5b8" stroke-width="8" stroke-linecap="round"/>
  <rect x="84" y="50" width="72" height="48" rx="6" fill="#ff7b7b" stroke="{INK}" stroke-width="6"/>
  <rect x="78" y="38" width="84" height="18" rx="5" fill="#ff9b9b" stroke="{INK}" stroke-width="6"/>
  <path d="M120 38 V98" stroke="#ffd45c" stroke-width="10"/>
  <path d="M120 38 Q100 18 94 34 Q92 42 120 38 Q140 18 146 34 Q148 42 120 38" fill="#ffd45c" stroke="{INK}" stroke-width="5"/>
</svg>
""",
    "claimed.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150" viewBox="0 0 150 150">
  <circle cx="75" cy="81" r="64" fill="{INK}"/>
  <circle cx="75" cy="75" r="64" fill="#7fd06a" stroke="{INK}" stroke-width="7"/>
  <path d="M44 78 L66 100 L108 54" fill="none" stroke="#ffffff" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
""",
    "badge.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="90" height="90" viewBox="0 0 90 90">
  <circle cx="45" cy="49" r="39" fill="{INK}"/>
  <circle cx="45" cy="45" r="39" fill="#ff5f5f" stroke="{INK}" stroke-width="6"/>
  <path d="M22 34 Q28 22 42 18" fill="none" stroke="#ffc2c2" stroke-width="6" stroke-linecap="round"/>
</svg>
""",
    "close_button.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="140" height="140" viewBox="0 0 140 140">
  <circle cx="70" cy="76" r="60" fill="{INK}"/>
  <circle cx="70" cy="70" r="60" fill="#ff8f8f" stroke="{INK}" stroke-width="7"/>
  <path d="M48 48 L92 92 M92 48 L48 92" stroke="#ffffff" stroke-width="16" stroke-linecap="round"/>
</svg>
""",
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for key in PICTURES:
        (OUT / f"{key}_on.svg").write_text(badge(key, True))
        (OUT / f"{key}_off.svg").write_text(badge(key, False))
    for name, svg in FRAMES.items():
        (OUT / name).write_text(svg)


if __name__ == "__main__":
    main()
