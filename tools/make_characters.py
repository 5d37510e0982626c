#!/usr/bin/env python3
"""Draws the people of the character strip and writes their prefabs.

    tools/make_characters.py          (re-run after changing a person or a kind; commit the output)

Every person is layered: a standing and a sitting figure (child 0 and 1 of the prefab), each with
eyelids, lips, glasses, three plasters, the held item in the hand, the arm at rest and the arm
holding, and the walking stick. Both figures share one frame: the head and the upper body sit at
the same place in it, and the sitting figure's frame is lowered so that its seat lands on a chair's
seat, so the same face layers serve both and an arm drawn for one fits the other.

Coordinates are canvas units with y up, from the centre of the standing figure (the character's
own position); SVG files are drawn in the same units, so their native size is their size on screen.

Writes content/sprites/characters/<person>/*.svg, content/sprites/characters/parts/*.svg,
content/sprites/characters/items/*.svg and content/prefabs/characters/<person>.json (for a dressable
person also figures/<person>.json, the figure alone, and <person>_patient.json, the figure with
the hospital rules, for the rooms with beds).
"""

import json
import math
import os
from dataclasses import dataclass, field

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPRITES = os.path.join(ROOT, "content", "sprites", "characters")
PREFABS = os.path.join(ROOT, "content", "prefabs", "characters")

INK = "#5a3e36"
SW = 3.5  # outline width

# A chair's seat top is this far above the chair collider's position (the reception chair: a
# 182-unit picture centred on its collider, seat top at 5 units above the centre).
SEAT_ABOVE_CHAIR = 5.0
# How far above the chair the two scripts put a seated character's position (0.5 and 0.7 world
# units of 108 canvas units).
SEAT_OFFSET = {"sitting": 54.0, "dressable": 75.6}
FLOOR_BELOW_SEAT = 96.0  # the reception chair's seat top above the floor


@dataclass
class Kind:
    w: float
    h: float
    head: tuple  # centre x, y, radius
    shoulder_y: float
    torso_half: float
    hip_y: float  # bottom of the seat of the trousers (what rests on a chair)
    leg_x: float
    leg_w: float
    shoe_h: float
    arm_w: float
    hand_r: float
    hand_rest: tuple
    elbow_hold: tuple
    hand_hold: tuple
    eye_dx: float
    eye_y: float
    mouth_y: float
    face_scale: float


KINDS = {
    "adult": Kind(w=120, h=226, head=(0, 71, 32), shoulder_y=41, torso_half=30, hip_y=-14,
                  leg_x=13, leg_w=21, shoe_h=9, arm_w=17, hand_r=8.5, hand_rest=(-42, -24),
                  elbow_hold=(47, 4), hand_hold=(50, 24), eye_dx=12, eye_y=73, mouth_y=55,
                  face_scale=1.0),
    "child": Kind(w=110, h=200, head=(0, 52, 34), shoulder_y=18, torso_half=25, hip_y=-24,
                  leg_x=11, leg_w=18, shoe_h=8, arm_w=15, hand_r=7.5, hand_rest=(-35, -36),
                  elbow_hold=(40, -16), hand_hold=(44, 2), eye_dx=12.5, eye_y=54, mouth_y=35,
                  face_scale=1.0),
    "baby": Kind(w=120, h=140, head=(0, 26, 36), shoulder_y=-6, torso_half=25, hip_y=-46,
                 leg_x=12, leg_w=20, shoe_h=7, arm_w=15, hand_r=7.5, hand_rest=(-33, -32),
                 elbow_hold=(37, -26), hand_hold=(42, -10), eye_dx=13, eye_y=27, mouth_y=9,
                 face_scale=1.05),
}


@dataclass
class Person:
    name: str
    kind: str  # adult, child, baby
    script: str  # "sitting" (hospital rules) or "dressable" (glasses, food, bags)
    skin: str
    hair: str
    hair_style: str
    top: str
    bottom: str
    shoes: str
    dress: bool = False
    extra: list = field(default_factory=list)  # beard, moustache, bow, freckles, star, stripes


SKIN = {"light": "#f7d7bf", "peach": "#efc19c", "tan": "#d9a073", "golden": "#c68a5a",
        "brown": "#9c6541", "deep": "#6e4330"}
HAIR = {"black": "#2e2420", "brown": "#6b4226", "dark": "#4a3530", "blonde": "#e8c15a",
        "red": "#c2542d", "grey": "#bdb6ae", "auburn": "#8e3b22"}

PEOPLE = [
    Person("BabyBoy1", "baby", "sitting", SKIN["light"], HAIR["brown"], "tuft", "#8fd3c1",
           "#8fd3c1", "#ffffff", extra=["buttons"]),
    Person("BabyGirl1", "baby", "sitting", SKIN["brown"], HAIR["black"], "curls", "#f5a3c0",
           "#f5a3c0", "#ffffff", extra=["bow"]),
    Person("BabyBoy2", "baby", "sitting", SKIN["tan"], HAIR["red"], "tuft", "#ffd45c", "#ffd45c",
           "#ffffff", extra=["stripes"]),
    Person("BabyGirl2", "baby", "sitting", SKIN["peach"], HAIR["blonde"], "wisps", "#c9b2ef",
           "#c9b2ef", "#ffffff", extra=["bow", "dots"]),
    # The maternity ward's newborn, who is not in the strip.
    Person("BabyBoy3", "baby", "sitting", SKIN["golden"], HAIR["dark"], "wisps", "#a9d4f5",
           "#a9d4f5", "#ffffff", extra=["dots"]),
    Person("Boy1", "child", "sitting", SKIN["golden"], HAIR["dark"], "short", "#ef6a5a",
           "#4a8fcf", "#3f7fc0", extra=["star"]),
    Person("Girl1", "child", "sitting", SKIN["deep"], HAIR["black"], "pigtails", "#ffd45c",
           "#ffd45c", "#e0566b", dress=True, extra=["dots"]),
    Person("Boy2", "child", "dressable", SKIN["light"], HAIR["blonde"], "spiky", "#6cc78a",
           "#5a6fa8", "#ef6a5a", extra=["stripes", "freckles"]),
    Person("Girl2", "child", "dressable", SKIN["tan"], HAIR["red"], "ponytail", "#9b7fe0",
           "#3fb6a8", "#7a4fd0", extra=["freckles"]),
    Person("Man1", "adult", "sitting", SKIN["peach"], HAIR["brown"], "short", "#6aa9e0",
           "#4a5f80", "#6b4226", extra=["tie"]),
    Person("Women1", "adult", "sitting", SKIN["brown"], HAIR["black"], "bun", "#f08a4b",
           "#f08a4b", "#8a3b6b", dress=True, extra=["dots"]),
    Person("Man2", "adult", "dressable", SKIN["deep"], HAIR["black"], "bald", "#5fb078",
           "#8a6a4a", "#3e3e3e", extra=["beard", "stripes"]),
    Person("Women2", "adult", "dressable", SKIN["light"], HAIR["blonde"], "long", "#3fb6a8",
           "#4a8fcf", "#e0566b"),
    Person("Man3", "adult", "dressable", SKIN["tan"], HAIR["grey"], "side", "#d9534f", "#6b6b7a",
           "#4a3530", extra=["moustache"]),
    Person("Women3", "adult", "sitting", SKIN["golden"], HAIR["auburn"], "curls", "#f5a3c0",
           "#f5a3c0", "#5a3e36", dress=True, extra=["belt"]),
]


def darker(color, f=0.8):
    c = color.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r * f), int(g * f), int(b * f))


def lighter(color, f=0.35):
    c = color.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r + (255 - r) * f), int(g + (255 - g) * f), int(b + (255 - b) * f))


class Svg:
    """An SVG in canvas units, centred: (0, 0) is the middle of a w x h picture, y up."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.parts = []

    def X(self, x):
        return round(x + self.w / 2, 2)

    def Y(self, y):
        return round(self.h / 2 - y, 2)

    def pts(self, points):
        return " ".join(f"{self.X(x)},{self.Y(y)}" for x, y in points)

    def raw(self, s):
        self.parts.append(s)

    def style(self, fill, stroke=INK, sw=SW):
        s = f'fill="{fill}"'
        if stroke:
            s += f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"'
        return s

    def circle(self, x, y, r, fill, stroke=INK, sw=SW):
        self.raw(f'<circle cx="{self.X(x)}" cy="{self.Y(y)}" r="{r}" {self.style(fill, stroke, sw)}/>')

    def ellipse(self, x, y, rx, ry, fill, stroke=INK, sw=SW):
        self.raw(f'<ellipse cx="{self.X(x)}" cy="{self.Y(y)}" rx="{rx}" ry="{ry}" '
                 f'{self.style(fill, stroke, sw)}/>')

    def rect(self, x0, y0, x1, y1, fill, r=0, stroke=INK, sw=SW):
        x, y = min(x0, x1), max(y0, y1)
        self.raw(f'<rect x="{self.X(x)}" y="{self.Y(y)}" width="{abs(x1 - x0)}" '
                 f'height="{abs(y1 - y0)}" rx="{r}" {self.style(fill, stroke, sw)}/>')

    def poly(self, points, fill, stroke=INK, sw=SW):
        self.raw(f'<polygon points="{self.pts(points)}" {self.style(fill, stroke, sw)}/>')

    def path(self, d, fill="none", stroke=INK, sw=SW):
        self.raw(f'<path d="{d}" {self.style(fill, stroke, sw)}/>')

    def line(self, x0, y0, x1, y1, stroke=INK, sw=SW):
        self.raw(f'<line x1="{self.X(x0)}" y1="{self.Y(y0)}" x2="{self.X(x1)}" y2="{self.Y(y1)}" '
                 f'stroke="{stroke}" stroke-width="{sw}" stroke-linecap="round"/>')

    def limb(self, points, width, fill):
        """A rounded limb along a polyline: an outline stroke under a fill stroke."""
        d = "M" + " L".join(f"{self.X(x)} {self.Y(y)}" for x, y in points)
        self.raw(f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{width + 2 * SW}" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>')
        self.raw(f'<path d="{d}" fill="none" stroke="{fill}" stroke-width="{width}" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>')

    def text(self):
        body = "\n  ".join(self.parts)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n  {body}\n</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# ---- Figures -------------------------------------------------------------------------------------

def sit_drop(p, script=None):
    """How far the sitting figure's frame sits below the standing one's (the two scripts seat a
    person at different heights above the chair)."""
    k = KINDS[p.kind]
    return k.hip_y + SEAT_OFFSET[script or p.script] - SEAT_ABOVE_CHAIR


def hair_back(s, p, k):
    hx, hy, r = k.head
    c = p.hair
    if p.hair_style == "long":
        s.path(f"M{s.X(-r - 2)} {s.Y(hy + 6)} Q{s.X(-r - 10)} {s.Y(hy - r - 30)} {s.X(-r + 2)} "
               f"{s.Y(k.shoulder_y - 22)} H{s.X(r - 2)} Q{s.X(r + 10)} {s.Y(hy - r - 30)} "
               f"{s.X(r + 2)} {s.Y(hy + 6)} Z", c)
    elif p.hair_style == "ponytail":
        s.ellipse(r + 6, hy + 4, 12, 24, c)
    elif p.hair_style == "pigtails":
        s.circle(-r - 6, hy + 6, 12, c)
        s.circle(r + 6, hy + 6, 12, c)
    elif p.hair_style == "bun":
        s.circle(0, hy + r + 6, 14, c)
    elif p.hair_style == "curls" and p.kind != "baby":
        for i in range(7):
            a = math.radians(200 - i * 36.7)
            s.circle(math.cos(a) * (r + 2), hy + math.sin(a) * (r + 2) + 4, 13, c)


def hair_front(s, p, k):
    hx, hy, r = k.head
    c = p.hair
    st = p.hair_style
    if st == "tuft":
        s.path(f"M{s.X(-6)} {s.Y(hy + r - 2)} Q{s.X(-2)} {s.Y(hy + r + 12)} {s.X(10)} "
               f"{s.Y(hy + r + 7)} Q{s.X(2)} {s.Y(hy + r + 6)} {s.X(4)} {s.Y(hy + r - 2)}", c)
    elif st == "wisps":
        for dx in (-8, 0, 8):
            s.path(f"M{s.X(dx)} {s.Y(hy + r - 3)} Q{s.X(dx - 6)} {s.Y(hy + r + 10)} "
                   f"{s.X(dx + 4)} {s.Y(hy + r + 12)}", "none", c, 4)
    elif st == "curls" and p.kind == "baby":
        for i in range(5):
            s.circle(-16 + i * 8, hy + r - 4 + (3 if i % 2 else 0), 7, c)
    elif st == "bald":
        s.path(f"M{s.X(-r)} {s.Y(hy + 4)} Q{s.X(-r - 2)} {s.Y(hy - 10)} {s.X(-r + 6)} "
               f"{s.Y(hy - 14)}", "none", c, 6)
        s.path(f"M{s.X(r)} {s.Y(hy + 4)} Q{s.X(r + 2)} {s.Y(hy - 10)} {s.X(r - 6)} "
               f"{s.Y(hy - 14)}", "none", c, 6)
    elif st == "spiky":
        pts = [(-r, hy + 6)]
        for i in range(7):
            x = -r + (i + 0.5) * (2 * r / 7)
            pts.append((x, hy + r + (14 if i % 2 == 0 else 4)))
        pts.append((r, hy + 6))
        pts.append((r - 8, hy + r - 14))
        pts.append((-r + 8, hy + r - 14))
        s.poly(pts, c)
    else:
        # a cap of hair over the top of the head, with a fringe
        side = {"short": (8, 14), "side": (14, 6), "pigtails": (10, 10), "ponytail": (10, 10),
                "bun": (12, 12), "long": (12, 12), "curls": (10, 10)}.get(st, (10, 10))
        left, right = side
        s.path(f"M{s.X(-r - 1)} {s.Y(hy + 2)} Q{s.X(-r - 2)} {s.Y(hy + r + 14)} {s.X(0)} "
               f"{s.Y(hy + r + 6)} Q{s.X(r + 2)} {s.Y(hy + r + 14)} {s.X(r + 1)} {s.Y(hy + 2)} "
               f"Q{s.X(r - 6)} {s.Y(hy + r - right)} {s.X(r * 0.2)} {s.Y(hy + r - 14)} "
               f"Q{s.X(-r * 0.4)} {s.Y(hy + r - 6 - left)} {s.X(-r + 4)} {s.Y(hy + r - 20)} "
               f"Q{s.X(-r + 1)} {s.Y(hy + 10)} {s.X(-r - 1)} {s.Y(hy + 2)} Z", c)
        if st == "curls":
            for i in range(5):
                s.circle(-r + 10 + i * (2 * r - 20) / 4, hy + r + 2, 9, c)


def face(s, p, k):
    hx, hy, r = k.head
    s.circle(-r, hy - 2, 7, p.skin)  # ears
    s.circle(r, hy - 2, 7, p.skin)
    s.circle(0, hy, r, p.skin)
    if "beard" in p.extra:
        s.path(f"M{s.X(-r + 2)} {s.Y(hy - 4)} Q{s.X(-r + 4)} {s.Y(hy - r - 12)} {s.X(0)} "
               f"{s.Y(hy - r - 12)} Q{s.X(r - 4)} {s.Y(hy - r - 12)} {s.X(r - 2)} {s.Y(hy - 4)} "
               f"Q{s.X(r - 10)} {s.Y(hy - 16)} {s.X(0)} {s.Y(hy - 14)} Q{s.X(-r + 10)} "
               f"{s.Y(hy - 16)} {s.X(-r + 2)} {s.Y(hy - 4)} Z", p.hair)
    hair_front(s, p, k)
    ex, ey = k.eye_dx, k.eye_y
    for sx in (-1, 1):
        s.ellipse(sx * ex, ey, 4.2, 5.6, INK, None)
        s.circle(sx * ex - 1.3, ey + 1.8, 1.4, "#ffffff", None)
        s.path(f"M{s.X(sx * ex - 5)} {s.Y(ey + 9)} Q{s.X(sx * ex)} {s.Y(ey + 12)} "
               f"{s.X(sx * ex + 5)} {s.Y(ey + 9.5)}", "none", INK if p.kind == "baby" else p.hair
               if p.hair_style != "bald" else INK, 2.6)
    s.ellipse(-ex - 8, ey - 11, 5.5, 3.2, "#f09a8c", None)  # cheeks
    s.ellipse(ex + 8, ey - 11, 5.5, 3.2, "#f09a8c", None)
    s.path(f"M{s.X(-2)} {s.Y(ey - 8)} Q{s.X(0)} {s.Y(ey - 11)} {s.X(2)} {s.Y(ey - 8)}", "none",
           INK, 2.4)
    if "freckles" in p.extra:
        for sx in (-1, 1):
            for dx, dy in ((-3, 0), (1, 2), (3, -2)):
                s.circle(sx * (ex + 6) + dx, ey - 8 + dy, 0.9, darker(p.skin, 0.7), None)
    if "moustache" in p.extra:
        my = k.mouth_y + 5
        s.path(f"M{s.X(0)} {s.Y(my)} Q{s.X(-8)} {s.Y(my + 5)} {s.X(-13)} {s.Y(my - 1)} "
               f"Q{s.X(-6)} {s.Y(my - 2)} {s.X(0)} {s.Y(my)} Q{s.X(6)} {s.Y(my - 2)} "
               f"{s.X(13)} {s.Y(my - 1)} Q{s.X(8)} {s.Y(my + 5)} {s.X(0)} {s.Y(my)} Z", p.hair)
    if "bow" in p.extra:
        bx, by = r * 0.55, hy + r * 0.8
        s.poly([(bx, by), (bx - 11, by + 7), (bx - 11, by - 7)], "#ef6a8a")
        s.poly([(bx, by), (bx + 11, by + 7), (bx + 11, by - 7)], "#ef6a8a")
        s.circle(bx, by, 3.5, "#ffb3c6")


def torso(s, p, k, bottom_y):
    t, sh = k.torso_half, k.shoulder_y
    hx, hy, r = k.head
    s.rect(-6, hy - r + 4, 6, sh - 2, p.skin, 3)  # neck
    top = p.top
    if p.kind == "baby":
        s.path(f"M{s.X(-t)} {s.Y(sh - 6)} Q{s.X(-t)} {s.Y(sh + 2)} {s.X(-t + 10)} {s.Y(sh + 2)} "
               f"H{s.X(t - 10)} Q{s.X(t)} {s.Y(sh + 2)} {s.X(t)} {s.Y(sh - 6)} "
               f"L{s.X(t + 3)} {s.Y(bottom_y + 8)} Q{s.X(t + 3)} {s.Y(bottom_y)} {s.X(t - 8)} "
               f"{s.Y(bottom_y)} H{s.X(-t + 8)} Q{s.X(-t - 3)} {s.Y(bottom_y)} {s.X(-t - 3)} "
               f"{s.Y(bottom_y + 8)} Z", top)
    elif p.dress:
        s.path(f"M{s.X(-t + 2)} {s.Y(sh - 4)} Q{s.X(-t + 2)} {s.Y(sh + 2)} {s.X(-t + 10)} "
               f"{s.Y(sh + 2)} H{s.X(t - 10)} Q{s.X(t - 2)} {s.Y(sh + 2)} {s.X(t - 2)} "
               f"{s.Y(sh - 4)} L{s.X(t - 4)} {s.Y(k.hip_y + 14)} L{s.X(t + 12)} {s.Y(bottom_y)} "
               f"H{s.X(-t - 12)} L{s.X(-t + 4)} {s.Y(k.hip_y + 14)} Z", top)
    else:
        s.path(f"M{s.X(-t)} {s.Y(sh - 4)} Q{s.X(-t)} {s.Y(sh + 2)} {s.X(-t + 10)} {s.Y(sh + 2)} "
               f"H{s.X(t - 10)} Q{s.X(t)} {s.Y(sh + 2)} {s.X(t)} {s.Y(sh - 4)} "
               f"V{s.Y(bottom_y)} H{s.X(-t)} Z", top)
    if p.kind == "adult" and not p.dress:
        s.poly([(-7, sh + 1), (0, sh - 8), (7, sh + 1)], "#fff8ee")  # collar
    if "tie" in p.extra:
        s.poly([(0, sh - 6), (-5, sh - 30), (0, sh - 38), (5, sh - 30)], "#e0566b")
    if "stripes" in p.extra:
        for i in range(3):
            y = sh - 14 - i * 12
            if y > bottom_y + 4:
                s.rect(-t + 2, y, t - 2, y - 4, lighter(top, 0.5), 0, None)
    if "dots" in p.extra:
        for i, (dx, dy) in enumerate(((-12, -14), (10, -22), (-4, -32), (14, -6), (-16, -40))):
            y = sh + dy
            if y > bottom_y + 6:
                s.circle(dx, y, 2.6, "#ffffff", None)
    if "star" in p.extra:
        cx, cy, R = 0, sh - 22, 8
        pts = []
        for i in range(10):
            a = math.radians(90 + i * 36)
            rr = R if i % 2 == 0 else R * 0.45
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        s.poly(pts, "#ffd45c", INK, 2)
    if "buttons" in p.extra:
        for i in range(3):
            s.circle(0, sh - 12 - i * 10, 2.6, "#ffffff", INK, 1.5)
    if "belt" in p.extra:
        s.rect(-t + 3, k.hip_y + 18, t - 3, k.hip_y + 12, darker(top, 0.6), 2, None)


def free_arm(s, p, k):
    """The picture-left arm, part of the body; it never moves."""
    sx, sy = -k.torso_half + 4, k.shoulder_y - 6
    hx, hy = k.hand_rest
    s.limb([(sx, sy), (hx + 2, hy + 10)], k.arm_w, p.top)
    s.circle(hx, hy, k.hand_r, p.skin)


def standing_legs(s, p, k):
    foot = -k.h / 2 + k.shoe_h
    for sx in (-1, 1):
        x = sx * k.leg_x
        if p.dress or p.kind == "baby":
            s.rect(x - k.leg_w / 2, k.hip_y + 6, x + k.leg_w / 2, foot + 2,
                   p.skin if p.dress else p.bottom, 6)
        else:
            s.rect(x - k.leg_w / 2 - 1, k.hip_y + 10, x + k.leg_w / 2 + 1, foot + 2, p.bottom, 6)
        shoe(s, p, k, x, foot, sx)
    if not p.dress and p.kind != "baby":
        s.rect(-k.torso_half, k.hip_y + 16, k.torso_half, k.hip_y - 2, p.bottom, 6)


def shoe(s, p, k, x, foot, sx):
    w = k.leg_w + 8
    s.path(f"M{s.X(x - w / 2 + sx * 2)} {s.Y(foot - k.shoe_h)} "
           f"Q{s.X(x - w / 2 + sx * 2)} {s.Y(foot + 2)} {s.X(x)} {s.Y(foot + 2)} "
           f"Q{s.X(x + w / 2 + sx * 2)} {s.Y(foot + 2)} {s.X(x + w / 2 + sx * 2)} "
           f"{s.Y(foot - k.shoe_h)} Z", p.shoes)


def sitting_legs(s, p, k):
    """Front view of a seated body: the lap (thighs towards the viewer), knees, shins down to the
    floor, or dangling when the legs are too short for the chair."""
    floor = k.hip_y - FLOOR_BELOW_SEAT  # in the sitting frame, the seat at the hips
    stand_leg = (k.hip_y + 6) - (-k.h / 2 + k.shoe_h)
    knee_y = k.hip_y + 2
    foot = max(floor + k.shoe_h, knee_y - stand_leg * 0.78)
    lap = p.skin if (p.dress and p.kind != "baby") else p.bottom
    for sx in (-1, 1):
        x = sx * (k.leg_x + 1)
        shin = p.skin if p.dress else p.bottom
        s.rect(x - k.leg_w / 2, knee_y, x + k.leg_w / 2, foot + 2, shin, 6)
        shoe(s, p, k, x, foot, sx)
    # the lap: thighs seen end on, with round knees at the front
    s.rect(-k.torso_half - 2, k.hip_y + 16, k.torso_half + 2, k.hip_y - 4, p.bottom if not p.dress
           else p.top, 9)
    for sx in (-1, 1):
        s.ellipse(sx * (k.leg_x + 1), k.hip_y + 1, k.leg_w / 2 + 3, 8, lap if not p.dress else
                  p.skin)


def body_svg(p, sitting):
    k = KINDS[p.kind]
    s = Svg(k.w, k.h)
    hair_back(s, p, k)
    if sitting:
        sitting_legs(s, p, k)
        torso(s, p, k, k.hip_y + 10 if not p.dress else k.hip_y + 4)
        if p.dress:
            # the skirt over the lap, its hem above the knees: with the knees hidden under it a
            # seated figure in a dress read as one standing on straight legs
            s.path(f"M{s.X(-k.torso_half + 4)} {s.Y(k.hip_y + 16)} L{s.X(-k.torso_half - 8)} "
                   f"{s.Y(k.hip_y + 4)} H{s.X(k.torso_half + 8)} L{s.X(k.torso_half - 4)} "
                   f"{s.Y(k.hip_y + 16)} Z", p.top)
            for sx in (-1, 1):
                s.ellipse(sx * (k.leg_x + 1), k.hip_y + 1, k.leg_w / 2 + 3, 8, p.skin)
    else:
        standing_legs(s, p, k)
        torso(s, p, k, k.hip_y - 22 if p.dress else (k.hip_y + 14 if p.kind != "baby"
                                                     else k.hip_y))
    free_arm(s, p, k)
    face(s, p, k)
    return s.text()


def arm_svg(p, holding):
    k = KINDS[p.kind]
    s = Svg(k.w, k.h)
    sx, sy = k.torso_half - 4, k.shoulder_y - 6
    if holding:
        ex, ey = k.elbow_hold
        hx, hy = k.hand_hold
        s.limb([(sx, sy), (ex, ey), (hx - 2, hy - 6)], k.arm_w, p.top)
        s.circle(hx, hy, k.hand_r, p.skin)
        s.path(f"M{s.X(hx - k.hand_r + 2)} {s.Y(hy + 2)} Q{s.X(hx)} {s.Y(hy + 5)} "
               f"{s.X(hx + k.hand_r - 2)} {s.Y(hy + 2)}", "none", INK, 2)
    else:
        hx, hy = -k.hand_rest[0], k.hand_rest[1]
        s.limb([(sx, sy), (hx - 2, hy + 10)], k.arm_w, p.top)
        s.circle(hx, hy, k.hand_r, p.skin)
    return s.text()


def eyelids_svg(p):
    k = KINDS[p.kind]
    s = Svg(2 * k.eye_dx + 16, 16)
    for sx in (-1, 1):
        x = sx * k.eye_dx
        s.path(f"M{s.X(x - 6)} {s.Y(1)} Q{s.X(x)} {s.Y(9)} {s.X(x + 6)} {s.Y(1)} Q{s.X(x)} "
               f"{s.Y(-2)} {s.X(x - 6)} {s.Y(1)} Z", p.skin, None)
        s.path(f"M{s.X(x - 5.5)} {s.Y(0.5)} Q{s.X(x)} {s.Y(-4)} {s.X(x + 5.5)} {s.Y(0.5)}",
               "none", INK, 2.6)
    return s.text()


# ---- Shared parts --------------------------------------------------------------------------------

def parts():
    out = {}
    s = Svg(28, 14)
    s.path(f"M{s.X(-9)} {s.Y(2)} Q{s.X(0)} {s.Y(-6)} {s.X(9)} {s.Y(2)} Q{s.X(0)} {s.Y(-1)} "
           f"{s.X(-9)} {s.Y(2)} Z", "#c74b4b", INK, 2.4)
    out["lips"] = s.text()
    s = Svg(28, 18)
    s.ellipse(0, -1, 8, 6.5, "#8a2f3a", INK, 2.4)
    s.ellipse(0, -4, 4.5, 2.2, "#ef7b8a", None)
    out["lips_chewing"] = s.text()
    s = Svg(34, 14)
    s.rect(-15, 5, 15, -5, "#f7a86a", 5, INK, 2.4)
    s.rect(-6, 4, 6, -4, "#fff1de", 2, None)
    for dx in (-11, 11):
        for dy in (-2, 2):
            s.circle(dx, dy, 0.9, "#c98e62", None)
    out["plaster"] = s.text()
    # walking stick: a hooked cane standing on the floor beside the free hand
    s = Svg(40, 150)
    s.path(f"M{s.X(8)} {s.Y(-72)} V{s.Y(52)} Q{s.X(8)} {s.Y(72)} {s.X(-6)} {s.Y(72)} "
           f"Q{s.X(-16)} {s.Y(72)} {s.X(-16)} {s.Y(60)}", "none", INK, 11)
    s.path(f"M{s.X(8)} {s.Y(-72)} V{s.Y(52)} Q{s.X(8)} {s.Y(72)} {s.X(-6)} {s.Y(72)} "
           f"Q{s.X(-16)} {s.Y(72)} {s.X(-16)} {s.Y(60)}", "none", "#b07a4a", 5)
    s.rect(4, -64, 12, -74, "#3e3e3e", 2, None)
    out["walking_stick"] = s.text()
    # the care table: a low table with a first-aid cross, standing on the floor
    s = Svg(360, 90)
    s.rect(-150, 30, -134, -45, "#c98e62", 4)
    s.rect(134, 30, 150, -45, "#c98e62", 4)
    s.rect(-165, 36, 165, 14, "#b8e0f5", 8)
    s.rect(-140, 14, 140, -6, "#e8f6ff", 4)
    s.rect(-14, 40, 14, 12, "#ffffff", 4, INK, 2.5)
    s.rect(-4, 34, 4, 18, "#e0566b", 1, None)
    s.rect(-10, 30, 10, 22, "#e0566b", 1, None)
    out["care_table"] = s.text()
    # eight pairs of glasses
    frames = [("#3e3e3e", "round"), ("#e0566b", "round"), ("#4a8fcf", "square"),
              ("#7a4fd0", "cat"), ("#3fb6a8", "square"), ("#f08a4b", "round"),
              ("#ffd45c", "star"), ("#2e2420", "sun")]
    for i, (c, shape) in enumerate(frames, start=1):
        s = Svg(64, 26)
        lens = "#2e2420" if shape == "sun" else "#dff3ff"
        for sx in (-1, 1):
            x = sx * 14
            if shape == "round" or shape == "sun":
                s.circle(x, 0, 10, lens, c, 3.4)
            elif shape == "square":
                s.rect(x - 11, 9, x + 11, -9, lens, 4, c, 3.4)
            elif shape == "cat":
                s.poly([(x - 12, 8), (x + 12, 8 + (3 if sx > 0 else 0)), (x + 9, -8), (x - 9, -8)],
                       lens, c, 3.4)
            else:
                pts = []
                for j in range(10):
                    a = math.radians(90 + j * 36)
                    rr = 12 if j % 2 == 0 else 6
                    pts.append((x + math.cos(a) * rr, math.sin(a) * rr))
                s.poly(pts, lens, c, 3)
        s.line(-4, 2, 4, 2, c, 3)
        s.line(-25, 3, -31, 6, c, 3)
        s.line(25, 3, 31, 6, c, 3)
        out[f"glasses_{i}"] = s.text()
    return out


# ---- Held items ----------------------------------------------------------------------------------

def cup(color, steam=True, lid=False):
    s = Svg(46, 54)
    s.path(f"M{s.X(-15)} {s.Y(14)} L{s.X(-11)} {s.Y(-22)} H{s.X(11)} L{s.X(15)} {s.Y(14)} Z",
           color)
    s.path(f"M{s.X(14)} {s.Y(6)} Q{s.X(24)} {s.Y(4)} {s.X(13)} {s.Y(-8)}", "none", INK, 3.5)
    s.rect(-12, 2, 12, -8, lighter(color, 0.5), 2, None)
    if lid:
        s.rect(-17, 19, 17, 13, "#ffffff", 4)
    if steam:
        for dx in (-5, 5):
            s.path(f"M{s.X(dx)} {s.Y(18)} Q{s.X(dx - 4)} {s.Y(22)} {s.X(dx)} {s.Y(26)}", "none",
                   "#b9c4cc", 2.5)
    return s.text()


def can(color, band="#ffffff"):
    s = Svg(34, 54)
    s.rect(-13, 22, 13, -22, color, 6)
    s.rect(-13, 6, 13, -6, band, 0, INK, 2)
    s.rect(-8, 25, 8, 21, "#c9c3bd", 2, INK, 2)
    return s.text()


def bottle(color, cap="#e0566b", label="#ffffff"):
    s = Svg(30, 64)
    s.path(f"M{s.X(-6)} {s.Y(26)} V{s.Y(18)} Q{s.X(-12)} {s.Y(12)} {s.X(-12)} {s.Y(2)} "
           f"V{s.Y(-26)} Q{s.X(-12)} {s.Y(-30)} {s.X(-8)} {s.Y(-30)} H{s.X(8)} Q{s.X(12)} "
           f"{s.Y(-30)} {s.X(12)} {s.Y(-26)} V{s.Y(2)} Q{s.X(12)} {s.Y(12)} {s.X(6)} {s.Y(18)} "
           f"V{s.Y(26)} Z", color)
    s.rect(-7, 31, 7, 24, cap, 2, INK, 2.5)
    s.rect(-12, -4, 12, -16, label, 0, INK, 2)
    return s.text()


def carton(color, label, top="#ffffff"):
    s = Svg(38, 58)
    s.poly([(-14, 14), (0, 26), (14, 14)], top)
    s.rect(-14, 14, 14, -26, top, 3)
    s.rect(-14, 6, 14, -18, color, 0, INK, 2.5)
    s.circle(0, -6, 6, label, INK, 2)
    return s.text()


def glass(color):
    s = Svg(36, 52)
    s.path(f"M{s.X(-13)} {s.Y(22)} L{s.X(-10)} {s.Y(-22)} H{s.X(10)} L{s.X(13)} {s.Y(22)} Z",
           "#e8f6ff")
    s.path(f"M{s.X(-12)} {s.Y(12)} L{s.X(-10)} {s.Y(-20)} H{s.X(10)} L{s.X(12)} {s.Y(12)} Z",
           color, None)
    s.line(6, 28, 2, 8, "#e0566b", 3)
    s.circle(9, 16, 5, "#ffd45c", INK, 2)
    return s.text()


def chips_packet(color):
    s = Svg(44, 56)
    s.path(f"M{s.X(-16)} {s.Y(24)} L{s.X(-18)} {s.Y(-22)} H{s.X(18)} L{s.X(16)} {s.Y(24)} Z",
           color)
    s.path(f"M{s.X(-16)} {s.Y(24)} L{s.X(-12)} {s.Y(20)} L{s.X(-8)} {s.Y(24)} L{s.X(-4)} "
           f"{s.Y(20)} L{s.X(0)} {s.Y(24)} L{s.X(4)} {s.Y(20)} L{s.X(8)} {s.Y(24)} L{s.X(12)} "
           f"{s.Y(20)} L{s.X(16)} {s.Y(24)}", "none", INK, 2)
    s.ellipse(0, 0, 9, 7, "#ffd45c", INK, 2)
    return s.text()


def chips_box(color):
    s = Svg(40, 54)
    s.rect(-14, 12, 14, -24, color, 3)
    for i, dx in enumerate((-10, -4, 2, 8)):
        s.rect(dx, 24 - (i % 2) * 4, dx + 5, 10, "#ffd45c", 1, INK, 1.8)
    s.rect(-14, 12, 14, 6, "#ffffff", 0, INK, 2)
    return s.text()


def chips_can(color):
    s = Svg(32, 58)
    s.rect(-12, 24, 12, -26, color, 4)
    s.ellipse(0, 24, 12, 4, "#c9c3bd", INK, 2)
    s.ellipse(0, -2, 7, 5, "#ffd45c", INK, 2)
    return s.text()


def card(color, mark):
    s = Svg(50, 36)
    s.rect(-21, 13, 21, -13, color, 5)
    s.rect(-21, 6, 21, 1, INK, 0, None)
    s.rect(-16, -4, -4, -9, "#ffd45c", 1.5, INK, 1.6)
    s.circle(13, -6, 4, mark, None)
    return s.text()


def pencil(color):
    s = Svg(20, 62)
    s.rect(-6, 18, 6, -18, color, 1.5)
    s.poly([(-6, -18), (6, -18), (0, -28)], "#f3d3a6")
    s.poly([(-2, -24), (2, -24), (0, -28)], INK, None)
    s.rect(-6, 24, 6, 18, "#f5a3c0", 2.5)
    return s.text()


def book(color):
    s = Svg(48, 56)
    s.rect(-18, 24, 18, -24, color, 4)
    s.rect(-18, 24, -11, -24, darker(color, 0.75), 2)
    s.circle(4, 4, 7, "#ffd45c", INK, 2)
    return s.text()


def cupcake():
    s = Svg(46, 50)
    s.path(f"M{s.X(-15)} {s.Y(0)} L{s.X(-11)} {s.Y(-20)} H{s.X(11)} L{s.X(15)} {s.Y(0)} Z",
           "#6aa9e0")
    s.path(f"M{s.X(-17)} {s.Y(0)} Q{s.X(-18)} {s.Y(16)} {s.X(0)} {s.Y(18)} Q{s.X(18)} "
           f"{s.Y(16)} {s.X(17)} {s.Y(0)} Z", "#f5a3c0")
    s.circle(0, 20, 4.5, "#e0566b", INK, 2)
    return s.text()


def token():
    s = Svg(40, 40)
    s.circle(0, 0, 16, "#ffd45c")
    s.circle(0, 0, 10, "#ffe69a", INK, 2)
    s.path(f"M{s.X(0)} {s.Y(-5)} L{s.X(-5)} {s.Y(1)} Q{s.X(-5)} {s.Y(5)} {s.X(0)} {s.Y(3)} "
           f"Q{s.X(5)} {s.Y(5)} {s.X(5)} {s.Y(1)} Z", "#e0566b", None)
    return s.text()


def cash(color, n):
    s = Svg(56, 34)
    for i in range(n):
        o = i * 3
        s.rect(-22 + o, 12 - o, 22 + o, -12 - o, color, 3)
    s.circle(0 + 3 * (n - 1), -3 * (n - 1), 6, lighter(color, 0.5), INK, 2)
    return s.text()


def bag(color, handle="#5a3e36", kind=0):
    s = Svg(48, 56)
    s.path(f"M{s.X(-10)} {s.Y(12)} Q{s.X(-10)} {s.Y(26)} {s.X(0)} {s.Y(26)} Q{s.X(10)} "
           f"{s.Y(26)} {s.X(10)} {s.Y(12)}", "none", handle, 4)
    if kind == 0:
        s.rect(-18, 12, 18, -24, color, 6)
    elif kind == 1:
        s.path(f"M{s.X(-16)} {s.Y(12)} L{s.X(-20)} {s.Y(-24)} H{s.X(20)} L{s.X(16)} {s.Y(12)} Z",
               color)
    else:
        s.rect(-20, 12, 20, -20, color, 12)
    s.rect(-6, 4, 6, -4, "#ffd45c", 2, INK, 2)
    return s.text()


def ticket():
    s = Svg(54, 32)
    s.path(f"M{s.X(-22)} {s.Y(11)} H{s.X(22)} V{s.Y(4)} Q{s.X(17)} {s.Y(0)} {s.X(22)} {s.Y(-4)} "
           f"V{s.Y(-11)} H{s.X(-22)} V{s.Y(-4)} Q{s.X(-17)} {s.Y(0)} {s.X(-22)} {s.Y(4)} Z",
           "#ffd45c")
    s.line(8, 9, 8, -9, INK, 2)
    s.circle(-6, 0, 4, "#e0566b", None)
    return s.text()


def cup_of_pencils(colors):
    s = Svg(44, 60)
    for i, c in enumerate(colors):
        x = -8 + i * 8
        s.rect(x - 3, 28 - i * 3, x + 3, 0, c, 1.5, INK, 2)
    s.rect(-14, 4, 14, -26, "#6aa9e0", 4)
    return s.text()


def items():
    """(file name, svg) by picture; the tables below index them."""
    return {
        "cupcake": cupcake(), "milk": carton("#6aa9e0", "#ffffff"),
        "choco_milk": carton("#8a5a3b", "#f5d6a8"), "cola_can2": can("#4a8fcf"),
        "cola_can": can("#e0566b"), "coke_bottle": bottle("#8a3b22", "#e0566b"),
        "token": token(), "chips_box1": chips_box("#e0566b"), "chips_packet": chips_packet("#ef6a5a"),
        "chips_packet2": chips_packet("#6cc78a"), "chips_box2": chips_box("#4a8fcf"),
        "card1": card("#6aa9e0", "#e0566b"), "card2": card("#6cc78a", "#ffd45c"),
        "card3": card("#f5a3c0", "#4a8fcf"), "card4": card("#ffd45c", "#7a4fd0"),
        "card5": card("#c9b2ef", "#3fb6a8"), "card6": card("#f08a4b", "#ffffff"),
        "pencil1": pencil("#e0566b"), "pencil2": pencil("#4a8fcf"), "pencil3": pencil("#6cc78a"),
        "pencil4": pencil("#7a4fd0"), "pencil": pencil("#ffd45c"), "book": book("#e0566b"),
        "book1": book("#4a8fcf"), "cash1": cash("#8fd39a", 1), "cash2": cash("#8fd39a", 2),
        "cash3": cash("#8fd39a", 3), "bag1": bag("#e0566b"), "bag2": bag("#4a8fcf", kind=1),
        "bag3": bag("#ffd45c", kind=2), "cup_pencils": cup_of_pencils(["#e0566b", "#ffd45c",
                                                                        "#6cc78a"]),
        "cup_pencils2": cup_of_pencils(["#4a8fcf", "#f08a4b", "#7a4fd0"]),
        "coffee_cup": cup("#ffffff"), "coffee_cup2": cup("#f08a4b", lid=True),
        "chips_can": chips_can("#e0566b"), "chips_can2": chips_can("#6cc78a"),
        "juice": carton("#ffb347", "#ff8c1a"), "juice2": carton("#8fd39a", "#e0566b"),
        "water_bottle": bottle("#bfe6ff", "#4a8fcf"), "cola_bottle": bottle("#5a2a1a", "#e0566b",
                                                                              "#e0566b"),
        "choco_milk_bottle": bottle("#a0704a", "#8a5a3b", "#f5d6a8"),
        "milk_bottle": bottle("#ffffff", "#6aa9e0", "#6aa9e0"), "can1": can("#ffd45c", "#e0566b"),
        "can2": can("#7a4fd0", "#ffd45c"), "juice_glass": glass("#ffb347"),
        "juice_glass2": glass("#e0566b"), "bag4": bag("#3fb6a8", kind=1), "bag5": bag("#f5a3c0"),
        "bag6": bag("#c9b2ef", kind=2), "ticket": ticket(),
    }


# Pictures of the hospital script's held-item table, by index (unused indices repeat a picture).
SITTING_ITEMS = ["cupcake", "milk", "choco_milk", "cola_can2", "cola_can", "coke_bottle", "token",
                 "chips_box1", "chips_packet", "chips_packet2", "chips_box2", "card1", "card2",
                 "card3", "card4", "card5", "card6", "card1", "card2", "card3", "pencil1",
                 "pencil2", "pencil3", "pencil4", "pencil", "book", "book", "book", "book1",
                 "book1", "book", "book", "book1"]
# Pictures of the dressable script's table, by index (index 3 is not used).
DRESSABLE_ITEMS = ["cash1", "cash2", "cash3", "cash3", "bag1", "bag2", "bag3", "cup_pencils",
                   "cup_pencils2", "coffee_cup", "coffee_cup2", "chips_can", "chips_can2",
                   "chips_packet", "chips_packet2", "juice", "juice2", "water_bottle",
                   "cola_bottle", "choco_milk_bottle", "milk_bottle", "can1", "can2",
                   "juice_glass", "juice_glass2", "bag4", "bag5", "bag6"]


# ---- Prefabs -------------------------------------------------------------------------------------

def image(name, sprite, pos, size, enabled=True, active=True, extra=None):
    comp = {"type": "Image", "sprite": sprite, "raycastTarget": False}
    if not enabled:
        comp["enabled"] = False
    o = {"name": name, "position": [round(pos[0], 2), round(pos[1], 2)],
         "size": [round(size[0], 2), round(size[1], 2)], "components": [comp]}
    if extra:
        o["components"] += extra
    if not active:
        o["active"] = False
    return o


def figure(p, sitting):
    """Child 0 or 1: a figure with its layers, drawn bottom to top."""
    k = KINDS[p.kind]
    d = f"svg:characters/{p.name.lower()}/"
    parts = "svg:characters/parts/"
    hx, hy, r = k.head
    ex, ey = k.eye_dx, k.eye_y
    drop = sit_drop(p) if sitting else 0.0
    twin = "Stand/" if sitting else None

    def mirrored(of):
        return [{"type": "MirroredImage", "source": "./" + twin + of}] if twin else None

    leg_x, leg_y = -k.leg_x, (k.hip_y - 30 if not sitting else k.hip_y - 22)
    if sitting:
        leg_y = k.hip_y - 18
    children = [
        image("Lips", parts + "lips.svg", (0, k.mouth_y), (28, 14)),
        image("Eyelids", d + "eyelids.svg", (0, ey), (2 * ex + 16, 16), enabled=False),
        image("Glasses", parts + "glasses_1.svg", (0, ey), (2 * r * 0.98, 2 * r * 0.4),
              enabled=False),
        image("PlasterHead", parts + "plaster.svg", (r * 0.3, hy + r * 0.6), (40, 16),
              enabled=False),
        image("PlasterLeg", parts + "plaster.svg", (leg_x, leg_y), (k.leg_w + 14, 14),
              enabled=False),
        image("PlasterHand", parts + "plaster.svg", (k.hand_rest[0] + 1, k.hand_rest[1] + 4),
              (26, 12), enabled=False),
        image("Picker", "svg:characters/items/cupcake.svg", (k.hand_hold[0] + 3, k.hand_hold[1] + 12), (40, 40), enabled=False),
        image("ArmRest", d + "arm_rest.svg", (0, 0), (k.w, k.h), extra=mirrored("ArmRest")),
        image("ArmHold", d + "arm_hold.svg", (0, 0), (k.w, k.h), enabled=False,
              extra=mirrored("ArmHold")),
        image("WalkingStick", parts + "walking_stick.svg",
              (k.hand_rest[0] - 4, -k.h / 2 + 75 - 4), (40, 150), enabled=False,
              extra=mirrored("WalkingStick")),
    ]
    # the stick stands on the floor: its foot at the figure's feet, its hook at the free hand
    stick_top = k.hand_rest[1] + 6
    stick_bottom = (-k.h / 2) if not sitting else (k.hip_y - FLOOR_BELOW_SEAT)
    stick_h = stick_top - stick_bottom
    children[-1]["position"] = [round(k.hand_rest[0] - 2, 2), round((stick_top + stick_bottom) / 2,
                                                                    2)]
    children[-1]["size"] = [round(40 * stick_h / 150, 2), round(stick_h, 2)]
    o = {"name": "Sit" if sitting else "Stand", "position": [0, round(-drop, 2)],
         "size": [k.w, k.h],
         "components": [{"type": "Image", "sprite": d + ("sit.svg" if sitting else "stand.svg"),
                         "raycastTarget": False},
                        {"type": "BoxCollider2D", "isTrigger": True}],
         "children": children}
    if sitting:
        o["active"] = False
    return o


def script_of(p, script):
    sitting = script == "sitting"
    item_list = SITTING_ITEMS if sitting else DRESSABLE_ITEMS
    s = {
        "type": "PlayerSittingController" if sitting else "PlayerController",
        "inPanel": True,
        "Eyes": "./Stand/Eyelids", "SittingEyes": "./Sit/Eyelids",
    }
    if not sitting:
        s.update({
            "Glasses": [f"svg:characters/parts/glasses_{i}.svg" for i in range(1, 9)],
            "GlassesSit": "./Sit/Glasses", "GlassesStand": "./Stand/Glasses",
        })
    s.update({
        "PickAbleItems": [f"svg:characters/items/{n}.svg" for n in item_list],
        "SitPicker": "./Sit/Picker", "StandPicker": "./Stand/Picker",
        "NormalPos": "./Stand/ArmRest", "PickingPos": "./Stand/ArmHold",
    })
    if sitting:
        s.update({
            "PlasterHead": "./Stand/PlasterHead", "PlasterHand": "./Stand/PlasterHand",
            "PlasterLeg": "./Stand/PlasterLeg",
            "SitPlasterHead": "./Sit/PlasterHead", "SitPlasterHand": "./Sit/PlasterHand",
            "SitPlasterLeg": "./Sit/PlasterLeg",
            "WalkingStick": "./Stand/WalkingStick",
        })
    else:
        s.update({
            "StandLips": "./Stand/Lips", "SitLips": "./Sit/Lips",
            "Normal": "svg:characters/parts/lips.svg",
            "Eating": "svg:characters/parts/lips_chewing.svg",
        })
    return s


def figure_prefab(p):
    """The person without a script: their body, collider and both figures."""
    k = KINDS[p.kind]
    return {
        "name": p.name,
        "tag": "Untagged",
        "size": [k.w, k.h],
        "components": [
            # People stand on floors and seats; other people and things pass in front of them.
            {"type": "Rigidbody2D", "gravityScale": 0, "collideWithBodies": False},
            {"type": "BoxCollider2D", "isTrigger": True},
            # The walk on the treadmill: off until the treadmill turns the player on.
            {"type": "Animation", "clips": ["character_walk"], "playAutomatically": True,
             "enabled": False},
        ],
        "children": [figure(p, False), figure(p, True)],
    }


def prefab(p):
    o = figure_prefab(p)
    o["components"].append(script_of(p, p.script))
    return o


def script_prefabs(p):
    """A dressable person's prefabs: the figure alone, and the figure with each script. In the
    rooms with beds they keep the hospital rules (a bed, the X-ray point, the treadmill); elsewhere
    they wear glasses and eat."""
    figure_path = f"characters/figures/{p.name.lower()}.json"
    patient = {
        "prefab": figure_path,
        # the hospital rules seat a person lower above the chair
        "set": {"Sit:position": [0, round(-sit_drop(p, "sitting"), 2)]},
        "components": [script_of(p, "sitting")],
    }
    return {
        os.path.join("figures", p.name.lower()): figure_prefab(p),
        p.name.lower(): {"prefab": figure_path, "components": [script_of(p, p.script)]},
        p.name.lower() + "_patient": patient,
    }


# What lies on the care table: what people can hold or wear, each at its own size and place.
TABLE_ITEMS = [
    ("CoffeeCup", "PickAbleItems", "items/coffee_cup.svg", (60, 70), -140),
    ("HeadPlaster", "PickAbleItems", "parts/plaster.svg", (60, 26), -68),
    ("HandPlaster", "PickAbleItems", "parts/plaster.svg", (60, 26), 0),
    ("LegPlaster", "PickAbleItems", "parts/plaster.svg", (60, 26), 68),
    ("GLasses2", "Glasses", "parts/glasses_2.svg", (80, 32), 135),
]
TABLE_TOP = 36  # the top of the table picture, above its centre


def table_prefab():
    children = [{
        "name": "Top", "tag": "surface", "position": [0, TABLE_TOP - 8], "size": [330, 16],
        # it holds things put on it from above; a person let go in front of it passes
        "components": [{"type": "BoxCollider2D", "oneWay": True}],
    }]
    for name, tag, sprite, size, x in TABLE_ITEMS:
        children.append({
            "name": name, "tag": tag, "position": [x, TABLE_TOP + 2 + size[1] / 2],
            "size": list(size),
            "components": [{"type": "Image", "sprite": "svg:characters/" + sprite},
                           {"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}],
        })
    for i, x in enumerate((-110, 0, 110), start=1):
        children.append({"name": f"GlassesSpot{i}", "position": [x, TABLE_TOP + 24]})
    # the stick stands on the floor beside the table
    children.append({
        "name": "WalkingStick", "tag": "PickAbleItems", "position": [205, 31], "size": [40, 150],
        "components": [{"type": "Image", "sprite": "svg:characters/parts/walking_stick.svg"},
                       {"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}],
    })
    return {
        "name": "CareTable", "size": [360, 90],
        "components": [{"type": "Image", "sprite": "svg:characters/parts/care_table.svg",
                        "raycastTarget": False}],
        "children": children,
    }


def main():
    for name, text in parts().items():
        write(os.path.join(SPRITES, "parts", name + ".svg"), text)
    for name, text in items().items():
        write(os.path.join(SPRITES, "items", name + ".svg"), text)
    write(os.path.join(PREFABS, "care_table.json"), json.dumps(table_prefab(), indent=2) + "\n")
    for p in PEOPLE:
        d = os.path.join(SPRITES, p.name.lower())
        write(os.path.join(d, "stand.svg"), body_svg(p, False))
        write(os.path.join(d, "sit.svg"), body_svg(p, True))
        write(os.path.join(d, "arm_rest.svg"), arm_svg(p, False))
        write(os.path.join(d, "arm_hold.svg"), arm_svg(p, True))
        write(os.path.join(d, "eyelids.svg"), eyelids_svg(p))
        outputs = script_prefabs(p) if p.script == "dressable" else {p.name.lower(): prefab(p)}
        for name, o in outputs.items():
            write(os.path.join(PREFABS, name + ".json"), json.dumps(o, indent=2) + "\n")


if __name__ == "__main__":
    main()
