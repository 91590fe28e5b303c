#!/usr/bin/env python3
"""Writes the creature and loot assets: the creature template with its five models and three hardness variants
each, one template per type and hardness, the five animator controllers, and the pickup and fly-in item models.

The models are composites of the built-in primitives; every hardness variant of a type has the same parts under
the same names, larger and darker the harder it is, so that one set of clips drives all three. Run it from the
repository root after changing a model or a clip: python3 scripts/creature_assets.py
"""

import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
TYPES = ["Spider", "Sheep", "Bee", "Mushroom", "Creature"]
HARDNESS = ["Easy", "Medium", "Hard"]
# Size of each hardness over the easy one.
GROWTH = [1.0, 1.3, 1.65]


def v(*xs):
    return [round(float(x), 4) for x in xs]


def mat(color, **kw):
    m = {"color": color}
    m.update(kw)
    return m


def part(mesh, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, m=0):
    p = {"mesh": mesh, "position": v(*pos), "scale": v(*scale)}
    if rot:
        p["rotation"] = v(*rot)
    if m:
        p["material"] = m
    return p


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, layer=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if layer is not None:
        o["layer"] = layer
    if pos is not None:
        o["position"] = v(*pos)
    if rot is not None:
        o["rotation"] = v(*rot)
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else v(*scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def renderer(materials, parts):
    return {"type": "MeshRenderer", "mesh": "None", "materials": materials, "parts": parts}


def segment(a, b, radius, m):
    """A cylinder from point a to point b in the XY plane (z taken from a)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dx, dy))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, a[2])
    return part("Cylinder", mid, (radius, length / 2, radius), (0, 0, angle), m)


# ----------------------------------------------------------------------------------------------------------------
# Models. Each returns the parts of one hardness variant (h = 0, 1, 2) as a list of child objects.


def sheep(h):
    wool = ["#f4f1ea", "#b9ae9c", "#6f675f"][h]
    face = ["#3b3533", "#2a2523", "#171313"][h]
    horn = ["#e2cfa6", "#d2ba88", "#b89a62"][h]
    mats = [mat(wool), mat(face), mat("#ffffff"), mat("#111111"), mat(horn)]
    puffs = [part("Sphere", (0, 0, 0), (0.86, 0.7, 1.05))]
    for x, y, z, s in [(0.3, 0.17, 0.25, 0.44), (-0.3, 0.17, 0.25, 0.44), (0.3, 0.14, -0.3, 0.44),
                       (-0.3, 0.14, -0.3, 0.44), (0, 0.3, 0.02, 0.52), (0, 0.27, -0.36, 0.42),
                       (0, 0.06, -0.52, 0.24), (0.36, -0.04, 0, 0.36), (-0.36, -0.04, 0, 0.36)]:
        puffs.append(part("Sphere", (x, y, z), (s, s, s)))
    head = [part("Sphere", (0, 0, 0.05), (0.36, 0.4, 0.42), m=1),
            part("Sphere", (0, 0.17, -0.02), (0.42, 0.26, 0.38)),
            part("Sphere", (-0.21, 0.05, -0.02), (0.2, 0.08, 0.12), (0, 0, 25), 1),
            part("Sphere", (0.21, 0.05, -0.02), (0.2, 0.08, 0.12), (0, 0, -25), 1),
            part("Sphere", (-0.1, 0.07, 0.21), (0.1, 0.1, 0.08), m=2),
            part("Sphere", (0.1, 0.07, 0.21), (0.1, 0.1, 0.08), m=2),
            part("Sphere", (-0.1, 0.07, 0.25), (0.05, 0.05, 0.04), m=3),
            part("Sphere", (0.1, 0.07, 0.25), (0.05, 0.05, 0.04), m=3)]
    if h >= 1:
        for side in (-1, 1):
            head.append(part("Cone", (0.2 * side, 0.16, -0.02), (0.13, 0.26, 0.13), (0, 0, -105 * side), 4))
            head.append(part("Sphere", (0.3 * side, 0.05, 0.04), (0.12, 0.12, 0.12), m=4))
    # Diagonal pairs swing together, as a trot has it: one object for each pair.
    legs = []
    for name, pair in [("LegsA", [(-0.22, 0.28), (0.22, -0.28)]), ("LegsB", [(0.22, 0.28), (-0.22, -0.28)])]:
        parts = []
        for x, z in pair:
            parts.append(part("Cylinder", (x, -0.16, z), (0.13, 0.16, 0.13), m=1))
            parts.append(part("Cylinder", (x, -0.3, z + 0.01), (0.15, 0.03, 0.16), m=3))
        legs.append(obj(name, (0, 0.32, 0), comps=[renderer(mats, parts)]))
    return [obj("Body", (0, 0.55, 0), comps=[renderer(mats, puffs)]),
            obj("Head", (0, 0.72, 0.52), comps=[renderer(mats, head)])] + legs


SPIDER_LEGS = [("L1", -1, 0.18, 40), ("L2", -1, 0.06, 14), ("L3", -1, -0.06, -14), ("L4", -1, -0.18, -40),
               ("R1", 1, 0.18, -40), ("R2", 1, 0.06, -14), ("R3", 1, -0.06, 14), ("R4", 1, -0.18, 40)]


def spider(h):
    body = ["#9b59d0", "#6d36a4", "#3f1a66"][h]
    leg = ["#3b2452", "#2a173d", "#170b24"][h]
    mark = ["#e24d8e", "#d23a3a", "#ff6a1f"][h]
    mats = [mat(body), mat(leg), mat(mark), mat("#ff3b3b", emission=0.7)]
    parts = [part("Sphere", (0, 0, 0.1), (0.46, 0.36, 0.46)),
             part("Sphere", (0, 0.12, -0.36), (0.74, 0.6, 0.8)),
             part("Sphere", (0, 0.34, -0.4), (0.3, 0.12, 0.4), m=2)]
    for x, z in [(-0.07, 0.31), (0.07, 0.31), (-0.14, 0.27), (0.14, 0.27)]:
        parts.append(part("Sphere", (x, 0.07, z), (0.07, 0.07, 0.07), m=3))
    for x in (-0.06, 0.06):
        parts.append(part("Cone", (x, -0.12, 0.3), (0.05, 0.12, 0.05), (170, 0, 0), 1))
    if h == 2:
        for z in (-0.2, -0.42, -0.62):
            parts.append(part("Cone", (0, 0.42, z), (0.08, 0.16, 0.08), (-20, 0, 0), 2))
    children = [obj("Body", (0, 0.42, 0), comps=[renderer(mats, parts)])]
    # The legs step in two alternating groups of four; each group is one object turning about the body.
    for group, names in [("LegsA", ("L1", "R2", "L3", "R4")), ("LegsB", ("R1", "L2", "R3", "L4"))]:
        leg_parts = []
        for name, side, z, yaw in SPIDER_LEGS:
            if name not in names:
                continue
            knee = (0.38 * side, 0.22, 0)
            foot = (0.62 * side, -0.42, 0)
            for p in (segment((0, 0, 0), knee, 0.06, 1), segment(knee, foot, 0.05, 1),
                      part("Sphere", knee, (0.08, 0.08, 0.08), m=1)):
                leg_parts.append(turned(p, yaw, (0.18 * side, 0, z)))
        children.append(obj(group, (0, 0.42, 0), comps=[renderer(mats, leg_parts)]))
    return children


def turned(p, yaw, at):
    """Part `p` of a leg turned by `yaw` degrees about the leg's hip and set at `at` in the body's space."""
    a = math.radians(yaw)
    x, y, z = p["position"]
    q = dict(p)
    q["position"] = v(at[0] + x * math.cos(a) + z * math.sin(a), at[1] + y, at[2] - x * math.sin(a) + z * math.cos(a))
    rx, ry, rz = p.get("rotation", [0, 0, 0])
    q["rotation"] = v(rx, ry + yaw, rz)
    return q


def bee(h):
    yellow = ["#f7d038", "#de9c10", "#a86a06"][h]
    mats = [mat(yellow, texture="Stripes", tiling=[1, 2], patternColor=[0.06, 0.05, 0.04, 1]),
            mat("#1d1a17"), mat("#3a2f2a", emission=0.15), mat([0.85, 0.95, 1.0, 0.55], emission=0.35)]
    body = [part("Capsule", (0, 0, -0.04), (0.5, 0.32, 0.5), (90, 0, 0)),
            part("Sphere", (0, 0.02, 0.36), (0.36, 0.34, 0.34), m=1),
            part("Sphere", (-0.11, 0.07, 0.45), (0.13, 0.15, 0.1), m=2),
            part("Sphere", (0.11, 0.07, 0.45), (0.13, 0.15, 0.1), m=2),
            part("Cylinder", (-0.07, 0.24, 0.44), (0.02, 0.1, 0.02), (-30, 0, 15), 1),
            part("Cylinder", (0.07, 0.24, 0.44), (0.02, 0.1, 0.02), (-30, 0, -15), 1),
            part("Cone", (0, -0.02, -0.5), (0.12, 0.22, 0.12), (-90, 0, 0), 1)]
    for x in (-0.12, 0.12):
        for z in (0.1, -0.08):
            body.append(part("Cylinder", (x, -0.24, z), (0.025, 0.08, 0.025), (0, 0, 0), 1))
    rig = obj("Rig", (0, 0, 0), comps=[renderer(mats, body)], children=[
        obj("WingL", (-0.1, 0.2, 0.05), comps=[renderer(mats, [part("Sphere", (-0.22, 0.02, 0), (0.46, 0.03, 0.26), m=3)])]),
        obj("WingR", (0.1, 0.2, 0.05), comps=[renderer(mats, [part("Sphere", (0.22, 0.02, 0), (0.46, 0.03, 0.26), m=3)])])])
    return [rig]


def mushroom(h):
    cap = ["#e23a2e", "#b2231a", "#6e140e"][h]
    stem = ["#f3ead6", "#d9ccae", "#a8997a"][h]
    gills = ["#f6dfc0", "#dcc39e", "#9d8767"][h]
    mats = [mat(cap, texture="Dots", tiling=[3, 2], patternColor=[1, 1, 1, 1]), mat(stem), mat(gills), mat("#1a1414")]
    stem_parts = [part("Cylinder", (0, 0.32, 0), (0.34, 0.3, 0.34), m=1),
                  part("Sphere", (0, 0.08, 0), (0.42, 0.2, 0.42), m=1),
                  part("Sphere", (-0.08, 0.42, 0.16), (0.07, 0.1, 0.05), m=3),
                  part("Sphere", (0.08, 0.42, 0.16), (0.07, 0.1, 0.05), m=3),
                  part("Sphere", (0, 0.32, 0.165), (0.08, 0.03, 0.03), m=3)]
    cap_parts = [part("Sphere", (0, 0.1, 0), (1.0, 0.62, 1.0)),
                 part("Cylinder", (0, -0.02, 0), (0.9, 0.03, 0.9), m=2)]
    if h == 2:
        cap_parts.append(part("Sphere", (0, 0.42, 0), (0.26, 0.18, 0.26)))
    return [obj("Rig", comps=[renderer(mats, stem_parts)], children=[
        obj("Cap", (0, 0.66, 0), comps=[renderer(mats, cap_parts)])])]


def creature(h):
    skin = ["#6fcf4a", "#3f9a2e", "#215f1c"][h]
    dark = ["#2f4a25", "#22381b", "#122410"][h]
    belly = ["#c6e88a", "#9bc466", "#6f9446"][h]
    horn = ["#efe3c2", "#d9c79a", "#b8a06a"][h]
    mats = [mat(skin), mat(dark), mat(belly), mat(horn), mat("#ffd23a", emission=0.7), mat("#141414")]
    torso = [part("Capsule", (0, 0.38, 0), (0.62, 0.42, 0.5)),
             part("Sphere", (0, 0.35, 0.16), (0.44, 0.5, 0.3), m=2)]
    for i, y in enumerate((0.62, 0.42, 0.22)):
        size = 0.18 - 0.03 * i + 0.04 * h
        torso.append(part("Cone", (0, y, -0.24), (size, size * 1.6, size), (-60, 0, 0), 3))
    head = [part("Sphere", (0, 0, 0), (0.56, 0.5, 0.52)),
            part("Sphere", (0, -0.07, 0.22), (0.36, 0.26, 0.3), m=2),
            part("Sphere", (-0.12, 0.08, 0.21), (0.13, 0.13, 0.1), m=4),
            part("Sphere", (0.12, 0.08, 0.21), (0.13, 0.13, 0.1), m=4),
            part("Sphere", (-0.12, 0.08, 0.26), (0.05, 0.07, 0.04), m=5),
            part("Sphere", (0.12, 0.08, 0.26), (0.05, 0.07, 0.04), m=5)]
    for side in (-1, 1):
        length = 0.34 + 0.08 * h
        head.append(part("Cone", (0.18 * side, 0.24, -0.02), (0.13, length, 0.13), (-15, 0, -28 * side), 3))
        head.append(part("Cone", (0.06 * side, -0.16, 0.33), (0.04, 0.07, 0.04), (180, 0, 0), 3))
    arm = [part("Capsule", (0, -0.28, 0), (0.18, 0.3, 0.18)), part("Sphere", (0, -0.6, 0.04), (0.2, 0.2, 0.2), m=1)]
    leg = [part("Capsule", (0, -0.32, 0), (0.22, 0.3, 0.22)), part("Sphere", (0, -0.66, 0.06), (0.24, 0.12, 0.32), m=1)]
    for p in head:
        x, y, z = p["position"]
        p["position"] = v(x, y + 0.86, z + 0.05)
    return [obj("Hips", (0, 0.72, 0), children=[
        obj("LegL", (-0.17, 0, 0), comps=[renderer(mats, leg)]),
        obj("LegR", (0.17, 0, 0), comps=[renderer(mats, leg)]),
        obj("Torso", (0, 0.08, 0), comps=[renderer(mats, torso + head)], children=[
            obj("ArmL", (-0.4, 0.62, 0), comps=[renderer(mats, arm)]),
            obj("ArmR", (0.4, 0.62, 0), comps=[renderer(mats, arm)])])])]


MODELS = {"Spider": spider, "Sheep": sheep, "Bee": bee, "Mushroom": mushroom, "Creature": creature}
# Size of each type's easy variant.
BASE = {"Spider": 1.0, "Sheep": 1.0, "Bee": 1.0, "Mushroom": 0.95, "Creature": 0.8}
# Where each model's pivot sits (the strike's reach is measured from it) and where its variants sit under it:
# the biped's pivot is at its chest, a little forward, and the bee hovers.
PIVOT = {"Creature": (0, 0.9, 0.3)}
HOVER = {"Bee": 1.0}


def scale_of(t, h):
    return BASE[t] * GROWTH[h]


def model(t):
    pivot = PIVOT.get(t, (0, 0, 0))
    variants = []
    for h, name in enumerate(HARDNESS):
        s = scale_of(t, h)
        comps = None
        if t == "Bee":
            comps = [{"type": "Animator", "controller": "EnemyBee"}, {"type": "EnemyAnimationEventHandler"}]
        variants.append(obj(name, (0, HOVER.get(t, 0), 0), scale=[round(s, 4)] * 3, comps=comps,
                            children=MODELS[t](h), active=False))
    comps = None if t == "Bee" else [{"type": "Animator", "controller": "Enemy" + t},
                                     {"type": "EnemyAnimationEventHandler"}]
    container = obj("Variants", (-pivot[0], -pivot[1], -pivot[2]), children=variants)
    return obj(t, pivot, comps=comps, children=[container], active=False)


# ----------------------------------------------------------------------------------------------------------------
# Clips. Tracks name parts relative to the animator: the model for four types (so each track is written once per
# variant), the variant itself for the bee.


def keys(times, values):
    return [[round(t, 4), v(*x)] for t, x in zip(times, values)]


def track(p, prop, times, values):
    return {"part": p, "property": prop, "keys": keys(times, values)}


def cycle(duration, n=8):
    return [duration * i / n for i in range(n + 1)]


def swing(amplitude, n=8, phase=0.0):
    return [amplitude * math.sin(2 * math.pi * (i / n + phase)) for i in range(n + 1)]


def prefixes(t):
    if t == "Bee":
        return [("", None)]
    return [("Variants/%s/" % name, h) for h, name in enumerate(HARDNESS)]


def sheep_clips(p, h):
    walk, run = 0.6, 0.36
    pairs = [("LegsA", 0), ("LegsB", 0.5)]

    def gait(duration, amp, bob, pitch):
        tr = [track(p + legs, "rotation", cycle(duration), [(a, 0, 0) for a in swing(amp, phase=ph)]) for legs, ph in pairs]
        tr.append(track(p + "Body", "position", cycle(duration), [(0, 0.55 + bob * abs(s), 0) for s in swing(1)]))
        tr.append(track(p + "Head", "rotation", cycle(duration), [(pitch + 4 * s, 0, 0) for s in swing(1, phase=0.25)]))
        return tr

    return {
        "Idle": (2.0, True, [track(p + "Body", "scale", [0, 1, 2], [(1, 1, 1), (1.03, 1.05, 1.03), (1, 1, 1)]),
                             track(p + "Head", "rotation", [0, 0.6, 1.2, 2], [(0, 0, 0), (10, 0, 0), (10, 0, 0), (0, 0, 0)])]),
        "Walk": (walk, True, gait(walk, 22, 0.04, 4)),
        "Run": (run, True, gait(run, 34, 0.08, 10)),
        "Attack": (0.45, False, [track(p + "Head", "position", [0, 0.2, 0.45], [(0, 0.72, 0.52), (0, 0.66, 0.75), (0, 0.72, 0.52)])]),
        # Rolled over on its side, legs out.
        "Dead": (0.7, False, [track(p + "Body", "rotation", [0, 0.3, 0.7], [(0, 0, 0), (0, 0, 50), (0, 0, 90)]),
                              track(p + "Body", "position", [0, 0.7], [(0, 0.55, 0), (0.1, 0.42, 0)]),
                              track(p + "Head", "rotation", [0, 0.7], [(0, 0, 0), (10, 0, 85)]),
                              track(p + "Head", "position", [0, 0.7], [(0, 0.72, 0.52), (0.25, 0.4, 0.55)])]
                 + [track(p + legs, "rotation", [0, 0.7], [(0, 0, 0), (0, 0, 90)]) for legs, _ in pairs]
                 + [track(p + legs, "position", [0, 0.7], [(0, 0.32, 0), (0.5, 0.45, 0)]) for legs, _ in pairs]),
        "Hit": (0.25, False, [track(p + "Body", "scale", [0, 0.08, 0.25], [(1, 1, 1), (1.15, 0.82, 1.15), (1, 1, 1)])]),
    }


def spider_clips(p, h):
    groups = [("LegsA", 0), ("LegsB", 0.5)]

    def gait(duration, yaw_amp, roll):
        tr = [track(p + g, "rotation", cycle(duration),
                    [(0, y, r) for y, r in zip(swing(yaw_amp, phase=ph), swing(roll, phase=ph + 0.25))])
              for g, ph in groups]
        tr.append(track(p + "Body", "position", cycle(duration), [(0, 0.42 + 0.03 * abs(s), 0) for s in swing(1)]))
        return tr

    return {
        "Idle": (1.6, True, [track(p + "Body", "position", [0, 0.8, 1.6], [(0, 0.42, 0), (0, 0.39, 0), (0, 0.42, 0)]),
                             track(p + "LegsA", "position", [0, 0.8, 1.6], [(0, 0.42, 0), (0, 0.4, 0), (0, 0.42, 0)]),
                             track(p + "LegsB", "position", [0, 0.8, 1.6], [(0, 0.42, 0), (0, 0.4, 0), (0, 0.42, 0)])]),
        "Walk": (0.5, True, gait(0.5, 12, 4)),
        "Run": (0.28, True, gait(0.28, 16, 6)),
        "Attack": (0.4, False, [track(p + "Body", "rotation", [0, 0.15, 0.4], [(0, 0, 0), (-20, 0, 0), (0, 0, 0)])]),
        # Belly down and legs drawn in.
        "Dead": (0.6, False, [track(p + "Body", "position", [0, 0.6], [(0, 0.42, 0), (0, 0.16, 0)]),
                              track(p + "Body", "rotation", [0, 0.6], [(0, 0, 0), (8, 0, 6)])]
                 + [track(p + g, "position", [0, 0.6], [(0, 0.42, 0), (0, 0.22, 0)]) for g, _ in groups]
                 + [track(p + g, "scale", [0, 0.6], [(1, 1, 1), (0.6, 1.4, 0.8)]) for g, _ in groups]),
        "Hit": (0.25, False, [track(p + "Body", "scale", [0, 0.08, 0.25], [(1, 1, 1), (1.12, 0.85, 1.12), (1, 1, 1)])]),
    }


def bee_clips(p, h):
    def flap(duration, amp):
        # A beat every 0.06 s, up and down; the clips last a whole number of beats.
        n = int(round(duration / 0.06))
        times = [duration * i / n for i in range(n + 1)]
        up = [amp if i % 2 == 0 else -amp * 0.5 for i in range(n + 1)]
        return [track(p + "Rig/WingL", "rotation", times, [(0, 0, -a) for a in up]),
                track(p + "Rig/WingR", "rotation", times, [(0, 0, a) for a in up])]

    def hover(duration, bob, pitch):
        return [track(p + "Rig", "position", cycle(duration), [(0, bob * s, 0) for s in swing(1)]),
                track(p + "Rig", "rotation", [0, duration], [(pitch, 0, 0), (pitch, 0, 0)])]

    return {
        "Idle": (0.96, True, flap(0.96, 40) + hover(0.96, 0.08, 0)),
        "Walk": (0.96, True, flap(0.96, 40) + hover(0.96, 0.06, 8)),
        "Run": (0.48, True, flap(0.48, 45) + hover(0.48, 0.07, 16)),
        "Attack": (0.5, False, flap(0.48, 45) + [
            track(p + "Rig", "position", [0, 0.15, 0.25, 0.5], [(0, 0, 0), (0, 0.1, -0.25), (0, -0.15, 0.6), (0, 0, 0)]),
            track(p + "Rig", "rotation", [0, 0.15, 0.25, 0.5], [(0, 0, 0), (-15, 0, 0), (35, 0, 0), (0, 0, 0)])]),
        "Dead": (0.7, False, [track(p + "Rig", "position", [0, 0.7], [(0, 0, 0), (0, -0.82, 0)]),
                              track(p + "Rig", "rotation", [0, 0.7], [(0, 0, 0), (10, 0, 170)]),
                              track(p + "Rig/WingL", "rotation", [0, 0.7], [(0, 0, 0), (0, 0, 30)]),
                              track(p + "Rig/WingR", "rotation", [0, 0.7], [(0, 0, 0), (0, 0, -30)])]),
        "Hit": (0.25, False, [track(p + "Rig", "scale", [0, 0.08, 0.25], [(1, 1, 1), (1.15, 0.85, 1.15), (1, 1, 1)])]),
    }


def mushroom_clips(p, h):
    def hops(duration, height, tilt):
        return [track(p + "Rig", "position", cycle(duration), [(0, height * abs(s), 0) for s in swing(1, phase=0)]),
                track(p + "Rig/Cap", "rotation", cycle(duration), [(tilt * s, 0, 0) for s in swing(1, phase=0.25)]),
                track(p + "Rig", "scale", cycle(duration), [(1 + 0.1 * (1 - abs(s)), 1 - 0.12 * (1 - abs(s)), 1 + 0.1 * (1 - abs(s))) for s in swing(1)])]

    return {
        "Idle": (1.6, True, [track(p + "Rig/Cap", "scale", [0, 0.8, 1.6], [(1, 1, 1), (1.05, 0.95, 1.05), (1, 1, 1)])]),
        "Walk": (1.0, True, hops(1.0, 0.2, 6)),
        "Run": (0.6, True, hops(0.6, 0.3, 12)),
        "Attack": (0.4, False, [track(p + "Rig/Cap", "scale", [0, 0.2, 0.4], [(1, 1, 1), (1.2, 0.8, 1.2), (1, 1, 1)])]),
        "Dead": (0.8, False, [track(p + "Rig/Cap", "position", [0, 0.3, 0.8], [(0, 0.66, 0), (0.2, 0.75, 0.05), (0.45, 0.22, 0.1)]),
                              track(p + "Rig/Cap", "rotation", [0, 0.8], [(0, 0, 0), (10, 0, -80)]),
                              track(p + "Rig", "scale", [0, 0.8], [(1, 1, 1), (1.25, 0.6, 1.25)])]),
        "Hit": (0.25, False, [track(p + "Rig/Cap", "scale", [0, 0.08, 0.25], [(1, 1, 1), (1.2, 0.78, 1.2), (1, 1, 1)])]),
    }


def creature_clips(p, h):
    hips = p + "Hips"
    torso = hips + "/Torso"

    def gait(duration, leg, arm, pitch, bob):
        return [track(hips + "/LegL", "rotation", cycle(duration), [(a, 0, 0) for a in swing(leg)]),
                track(hips + "/LegR", "rotation", cycle(duration), [(a, 0, 0) for a in swing(leg, phase=0.5)]),
                track(torso + "/ArmL", "rotation", cycle(duration), [(a, 0, -6) for a in swing(arm, phase=0.5)]),
                track(torso + "/ArmR", "rotation", cycle(duration), [(a, 0, 6) for a in swing(arm)]),
                track(torso, "rotation", [0, duration], [(pitch, 0, 0), (pitch, 0, 0)]),
                track(hips, "position", cycle(duration), [(0, 0.72 + bob * abs(s), 0) for s in swing(1)])]

    return {
        "Idle": (1.8, True, [track(torso, "scale", [0, 0.9, 1.8], [(1, 1, 1), (1.03, 1.02, 1.03), (1, 1, 1)]),
                             track(torso, "rotation", [0, 0.9, 1.8], [(0, -6, 0), (2, 6, 0), (0, -6, 0)]),
                             track(torso + "/ArmL", "rotation", [0, 0.9, 1.8], [(0, 0, -8), (0, 0, -14), (0, 0, -8)]),
                             track(torso + "/ArmR", "rotation", [0, 0.9, 1.8], [(0, 0, 8), (0, 0, 14), (0, 0, 8)])]),
        "Walk": (0.7, True, gait(0.7, 26, 20, 6, 0.03)),
        "Run": (0.45, True, gait(0.45, 40, 34, 14, 0.06)),
        "Attack": (0.45, False, [
            track(torso + "/ArmL", "rotation", [0, 0.15, 0.24, 0.45], [(0, 0, -8), (-150, 0, -20), (-20, 0, -10), (0, 0, -8)]),
            track(torso + "/ArmR", "rotation", [0, 0.15, 0.24, 0.45], [(0, 0, 8), (-150, 0, 20), (-20, 0, 10), (0, 0, 8)]),
            track(torso, "rotation", [0, 0.15, 0.24, 0.45], [(0, 0, 0), (-12, 0, 0), (22, 0, 0), (0, 0, 0)])]),
        # Falls on its back: the hips drop and turn, the legs stay out in front.
        "Dead": (0.8, False, [track(hips, "rotation", [0, 0.3, 0.8], [(0, 0, 0), (-30, 0, 0), (-84, 0, 0)]),
                              track(hips, "position", [0, 0.8], [(0, 0.72, 0), (0, 0.3, 0)]),
                              track(hips + "/LegL", "rotation", [0, 0.8], [(0, 0, 0), (70, 0, -10)]),
                              track(hips + "/LegR", "rotation", [0, 0.8], [(0, 0, 0), (70, 0, 10)]),
                              track(torso + "/ArmL", "rotation", [0, 0.8], [(0, 0, 0), (0, 0, -70)]),
                              track(torso + "/ArmR", "rotation", [0, 0.8], [(0, 0, 0), (0, 0, 70)])]),
        "Hit": (0.25, False, [track(torso, "rotation", [0, 0.08, 0.25], [(0, 0, 0), (-20, 0, 6), (0, 0, 0)])]),
    }


CLIPS = {"Spider": spider_clips, "Sheep": sheep_clips, "Bee": bee_clips, "Mushroom": mushroom_clips,
         "Creature": creature_clips}
# Events of the attack clips: the biped's swing only lands on a player within reach, the bee's sting always does.
STRIKE = {"Creature": ("CanAttack", 0.24), "Bee": ("Attack", 0.25)}


def controller(t):
    per_state = {}
    for prefix, h in prefixes(t):
        for name, (duration, loop, tracks) in CLIPS[t](prefix, h).items():
            entry = per_state.setdefault(name, {"name": name, "duration": duration, "tracks": []})
            if not loop:
                entry["loop"] = False
            entry["tracks"] += tracks
    attack = per_state["Attack"]
    if t in STRIKE:
        op, at = STRIKE[t]
        attack["events"] = [{"time": at, "op": op}, {"time": attack["duration"], "op": "AttackEnd"}]
    base = [per_state[n] for n in ("Idle", "Walk", "Run", "Attack", "Dead")]
    return {"parameters": {}, "layers": [
        {"name": "Base", "weight": 1, "default": "Idle", "states": base, "transitions": []},
        {"name": "Reaction", "weight": 1, "default": "None", "states": [{"name": "None", "duration": 1}, per_state["Hit"]],
         "transitions": [{"from": "Hit", "to": "None", "afterClip": True}]}]}


# ----------------------------------------------------------------------------------------------------------------
# Templates.

# Per type: the controller's radius and height at the easy size, the bar's height over the easy creature's top,
# and the tuning of its behaviour.
BODY = {"Spider": (0.5, 0.9, 1.25), "Sheep": (0.45, 1.1, 1.45), "Bee": (0.32, 1.6, 1.75),
        "Mushroom": (0.42, 1.15, 1.55), "Creature": (0.3, 1.55, 1.95)}
TUNING = {
    "Spider": {"_canWalk": True, "_moveSpeed": 2.2, "_runSpeed": 4.2, "_avoidanceRadius": 4.5, "_patrolRadius": 5},
    "Sheep": {"_canWalk": True, "_moveSpeed": 1.4, "_runSpeed": 3.4, "_avoidanceRadius": 3.5, "_patrolRadius": 4},
    "Bee": {"_canWalk": True, "_moveSpeed": 2.0, "_runSpeed": 3.2, "_avoidanceRadius": 6, "_patrolRadius": 5,
            "_attackRange": 1.6},
    "Mushroom": {"_canWalk": True, "_moveSpeed": 1.2, "_runSpeed": 3.0, "_avoidanceRadius": 4, "_patrolRadius": 4,
                 "_escapeTime": 6, "_bonusDna": 12},
    "Creature": {"_canWalk": True, "_moveSpeed": 1.8, "_runSpeed": 3.0, "_avoidanceRadius": 6, "_patrolRadius": 5,
                 "_attackRange": 1.15},
}


def base_template():
    return obj("Enemy", layer="Enemy", comps=[
        {"type": "CharacterController", "radius": 0.4, "height": 1.2, "center": [0, 0.6, 0]},
        {"type": "EnemyAnimator"},
        {"type": "EnemyController", "_enemies": "/Models", "_dnaTemplate3d": "@Dna3d", "_patrolTimeTreshold": 5,
         "_rotationSpeed": 8}],
        children=[obj("Models", children=[model(t) for t in TYPES])])


def typed_template(t, h):
    s = scale_of(t, h)
    radius, height, bar = BODY[t]
    radius, height = radius * s, height * s
    top = bar * s + 0.25
    ctrl = {"type": "EnemyController", "_enemyType": t, "_enemyHardness": HARDNESS[h],
            "_healthBar": "/HealthBar/Frame/Fill", "_indicator": "/Indicator", "_dangerIcon": "/Danger"}
    ctrl.update(TUNING[t])
    ring = 2.2 * radius + 0.3
    return {
        "template": "Enemy", "name": "%s %s" % (t, HARDNESS[h]),
        # The capsule stands a hair above the feet, as a mover's skin keeps it: the creature's own rays, cast from its
        # feet, pass under it instead of starting on its surface.
        "components": [{"type": "CharacterController", "radius": round(radius, 3), "height": round(height, 3),
                        "center": [0, round(height / 2 + 0.03, 3), 0]}, ctrl],
        "children": [
            obj("HealthBar", (0, round(top, 3), 0), scale=0.009,
                comps=[{"type": "Canvas", "renderMode": "Billboard", "size": [120, 18]}],
                children=[obj("Frame", scale=0, comps=[
                    {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Image", "sprite": "RoundedRect", "cornerRadius": 9, "color": [0.08, 0.06, 0.1, 0.85],
                     "raycastTarget": False}],
                    children=[obj("Fill", comps=[
                        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-6, -6]},
                        {"type": "Image", "sprite": "RoundedRect", "cornerRadius": 6, "color": "#ff5a3c",
                         "fillMethod": "Horizontal", "fillAmount": 1, "raycastTarget": False}])])]),
            obj("Indicator", (0, 0.03, 0), active=False, comps=[
                renderer([mat([1, 0.3, 0.2, 0.7], emission=0.8)], [part("Cylinder", (0, 0, 0), (ring, 0.01, ring))])]),
            obj("Danger", (0, round(top + 0.55, 3), 0), active=False, comps=[
                renderer([mat("#ff3b2f", emission=0.9)],
                         [part("Capsule", (0, 0.22, 0), (0.16, 0.17, 0.16)), part("Sphere", (0, -0.12, 0), (0.17, 0.17, 0.17))])]),
        ]}


def helix(materials, name):
    parts = []
    for i in range(7):
        t = i / 6.0
        a = t * 2 * math.pi
        y = -0.45 + 0.9 * t
        parts.append(part("Sphere", (0.24 * math.cos(a), y, 0.24 * math.sin(a)), (0.17, 0.17, 0.17)))
        parts.append(part("Sphere", (-0.24 * math.cos(a), y, -0.24 * math.sin(a)), (0.17, 0.17, 0.17), m=1))
        parts.append(part("Cylinder", (0, y, 0), (0.05, 0.22, 0.05), (0, -math.degrees(a), 90), 2))
    return obj(name, (0, 0.55, 0), rot=(0, 0, 18), comps=[renderer(materials, parts)])


DNA_MATS = [mat("#22d3f0", emission=0.45), mat("#c7f7ff", emission=0.45), mat("#7fe9ff", emission=0.3)]


def key_model(name):
    gold = [mat("#f5c542", emission=0.3), mat("#b98a1c", emission=0.2)]
    return obj(name, (0, 0.5, 0), rot=(0, 30, 0), comps=[renderer(gold, [
        part("Cylinder", (0, 0.22, 0), (0.34, 0.05, 0.34), (90, 0, 0)),
        part("Cylinder", (0, 0.22, 0), (0.16, 0.06, 0.16), (90, 0, 0), 1),
        part("Cube", (0, -0.12, 0), (0.09, 0.5, 0.07)),
        part("Cube", (0.08, -0.3, 0), (0.1, 0.06, 0.07)),
        part("Cube", (0.07, -0.17, 0), (0.08, 0.06, 0.07))])])


def fuel_model(name):
    can = [mat("#d8342c"), mat("#f2c230"), mat("#3b3f4a")]
    return obj(name, (0, 0.4, 0), rot=(0, 20, 0), comps=[renderer(can, [
        part("Cube", (0, 0, 0), (0.42, 0.52, 0.26)),
        part("Cube", (0, 0.08, 0.132), (0.3, 0.14, 0.01), m=1),
        part("Cylinder", (0.12, 0.32, 0), (0.1, 0.06, 0.1), m=1),
        part("Cube", (-0.06, 0.3, 0), (0.22, 0.05, 0.06), m=2)])])


def money_model(name):
    bill = [mat("#3fbf5a"), mat("#a8f0b4")]
    return obj(name, (0, 0.2, 0), comps=[renderer(bill, [
        part("Cube", (0, 0, 0), (0.5, 0.22, 0.3)), part("Cube", (0, 0, 0), (0.12, 0.23, 0.31), m=1)])])


def gem_model(name):
    gem = [mat("#3ee07a", emission=0.35), mat("#b6ffd0", emission=0.4)]
    return obj(name, (0, 0.35, 0), comps=[renderer(gem, [
        part("Cone", (0, 0.12, 0), (0.34, 0.3, 0.34)), part("Cone", (0, -0.16, 0), (0.34, 0.26, 0.34), (180, 0, 0)),
        part("Cone", (0.05, 0.14, 0.05), (0.12, 0.16, 0.12), m=1)])])


def pickup(name, component, model_obj):
    return obj(name, comps=[{"type": component}], children=[model_obj])


def write(path, data):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    write("templates/Enemy.json", base_template())
    for t in TYPES:
        for h, hn in enumerate(HARDNESS):
            write("templates/Enemy%s%s.json" % (t, hn), typed_template(t, h))
        write("animators/Enemy%s.json" % t, controller(t))
    write("templates/Dna3d.json", pickup("Dna3d", "Dna3dController", helix(DNA_MATS, "Token")))
    write("templates/KeyPickup.json", pickup("KeyPickup", "Key", key_model("Model")))
    write("templates/FuelPickup.json", pickup("FuelPickup", "Fuel", fuel_model("Model")))
    # The fly-in items of the conversions: the same looks, with nothing that credits.
    write("templates/DnaItem.json", obj("DnaItem", children=[helix(DNA_MATS, "Token")]))
    write("templates/KeyItem.json", obj("KeyItem", children=[key_model("Model")]))
    write("templates/FuelItem.json", obj("FuelItem", children=[fuel_model("Model")]))
    write("templates/MoneyItem.json", obj("MoneyItem", children=[money_model("Model")]))
    write("templates/GemItem.json", obj("GemItem", children=[gem_model("Model")]))


if __name__ == "__main__":
    main()
