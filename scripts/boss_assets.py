#!/usr/bin/env python3
"""Writes the boss assets: the melee and ranged boss templates with their models, the two animator controllers
with the attack events, the ranged boss's projectile and the screen-wide boss bar.

The models are composites of the built-in primitives, two to three times a creature's size, each with a colour no
creature wears and a glow (emissive parts, a halo on the ground and a point light). Run it from the repository
root after changing a model or a clip: python3 scripts/boss_assets.py
"""

import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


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


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, layer=None, tag=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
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


def keys(times, values):
    return [[round(t, 4), v(*x)] for t, x in zip(times, values)]


def track(p, prop, times, values):
    return {"part": p, "property": prop, "keys": keys(times, values)}


def cycle(duration, n=8):
    return [duration * i / n for i in range(n + 1)]


def swing(amplitude, n=8, phase=0.0):
    return [amplitude * math.sin(2 * math.pi * (i / n + phase)) for i in range(n + 1)]


def loot_refs():
    """The DNA pickup and the reward item each boss drops, for the templates the loot folder provides."""
    refs = {}
    for field, name in (("_dnaTemplate3d", "Dna3d"), ("_equipmentTemplate", "BossReward")):
        if os.path.exists(os.path.join(ROOT, "templates", name + ".json")):
            refs[field] = "@" + name
    return refs


def halo(color, radius):
    """The glow on the ground under a boss: a flat translucent disc that shows it from any angle."""
    return obj("Halo", (0, 0.03, 0), comps=[renderer([mat(color, emission=1.0)],
                                                      [part("Cylinder", (0, 0, 0), (2 * radius, 0.01, 2 * radius))])])


# ----------------------------------------------------------------------------------------------------------------
# The melee boss: a hulking horned brute in deep crimson armour with glowing lava seams, eyes and knuckles.

BRUTE = {"skin": "#7d1424", "plate": "#3a0a12", "bone": "#efe2c4", "lava": "#ff7a1a", "eye": "#ffe14a"}
BRUTE_HIPS = 1.55


def brute_model():
    mats = [mat(BRUTE["skin"]), mat(BRUTE["plate"]), mat(BRUTE["bone"]), mat(BRUTE["lava"], emission=0.9),
            mat(BRUTE["eye"], emission=1.0)]
    hips = [part("Sphere", (0, 0, 0), (1.5, 0.7, 1.1), m=1),
            part("Cube", (0, -0.05, 0.5), (0.7, 0.4, 0.1), m=3)]
    torso = [part("Sphere", (0, 0.75, 0), (2.3, 1.7, 1.6)),
             part("Sphere", (0, 0.95, 0.45), (1.5, 1.0, 0.8), m=1),
             part("Cube", (0, 0.7, 0.83), (0.14, 0.9, 0.06), m=3),
             part("Cube", (-0.35, 0.95, 0.78), (0.5, 0.08, 0.05), (0, 0, 18), 3),
             part("Cube", (0.35, 0.95, 0.78), (0.5, 0.08, 0.05), (0, 0, -18), 3),
             part("Sphere", (0, 1.0, -0.55), (1.6, 1.2, 0.7), m=1)]
    for side in (-1, 1):
        torso.append(part("Sphere", (1.05 * side, 1.35, 0), (0.9, 0.75, 0.9), m=1))
        for k, z in enumerate((-0.2, 0.15)):
            torso.append(part("Cone", (1.15 * side, 1.78, z), (0.22, 0.55, 0.22), (0, 0, -20 * side), 2))
    for k, y in enumerate((1.45, 1.05, 0.65)):
        torso.append(part("Cone", (0, y, -0.9), (0.3 - 0.05 * k, 0.6, 0.3 - 0.05 * k), (-70, 0, 0), 2))
    head = [part("Sphere", (0, 0, 0), (0.95, 0.85, 0.9)),
            part("Cube", (0, -0.28, 0.3), (0.8, 0.3, 0.45), m=1),
            part("Cube", (0, 0.16, 0.4), (0.8, 0.12, 0.2), m=1),
            part("Sphere", (-0.22, 0.05, 0.42), (0.2, 0.13, 0.1), m=4),
            part("Sphere", (0.22, 0.05, 0.42), (0.2, 0.13, 0.1), m=4)]
    for side in (-1, 1):
        head.append(part("Cone", (0.45 * side, 0.42, 0), (0.3, 0.9, 0.3), (-10, 0, -50 * side), 2))
        head.append(part("Cone", (0.85 * side, 0.85, -0.05), (0.16, 0.45, 0.16), (-20, 0, -10 * side), 2))
        head.append(part("Cone", (0.18 * side, -0.42, 0.52), (0.08, 0.18, 0.08), (180, 0, 0), 2))
    arm = [part("Capsule", (0, -0.55, 0), (0.62, 0.55, 0.62)),
           part("Sphere", (0, -0.95, 0.05), (0.6, 0.5, 0.6), m=1),
           part("Sphere", (0, -1.45, 0.1), (0.95, 0.85, 0.95)),
           part("Cube", (0, -1.5, 0.5), (0.7, 0.2, 0.12), m=3)]
    for x in (-0.25, 0, 0.25):
        arm.append(part("Cone", (x, -1.45, 0.56), (0.12, 0.28, 0.12), (90, 0, 0), 2))
    leg = [part("Capsule", (0, -0.65, 0), (0.7, 0.55, 0.7)),
           part("Sphere", (0, -0.62, 0.22), (0.5, 0.4, 0.3), m=3),
           part("Sphere", (0, -1.38, 0.12), (0.75, 0.35, 1.0), m=1)]
    rig = obj("Rig", children=[obj("Hips", (0, BRUTE_HIPS, 0), comps=[renderer(mats, hips)], children=[
        obj("LegL", (-0.5, 0, 0), comps=[renderer(mats, leg)]),
        obj("LegR", (0.5, 0, 0), comps=[renderer(mats, leg)]),
        obj("Torso", (0, 0.25, 0), comps=[renderer(mats, torso)], children=[
            obj("Head", (0, 1.95, 0.25), comps=[renderer(mats, head)]),
            obj("ArmL", (-1.45, 1.25, 0), comps=[renderer(mats, arm)]),
            obj("ArmR", (1.45, 1.25, 0), comps=[renderer(mats, arm)])])])])
    return rig


def brute_clips():
    hips, torso = "Rig/Hips", "Rig/Hips/Torso"
    gait_t = cycle(0.9)
    return {
        "Idle": (2.2, True, [
            track(torso, "scale", [0, 1.1, 2.2], [(1, 1, 1), (1.04, 1.03, 1.04), (1, 1, 1)]),
            track(torso + "/ArmL", "rotation", [0, 1.1, 2.2], [(0, 0, -6), (6, 0, -12), (0, 0, -6)]),
            track(torso + "/ArmR", "rotation", [0, 1.1, 2.2], [(0, 0, 6), (6, 0, 12), (0, 0, 6)]),
            track(torso + "/Head", "rotation", [0, 1.1, 2.2], [(4, -10, 0), (-4, 10, 0), (4, -10, 0)])]),
        "Walk": (0.9, True, [
            track(hips + "/LegL", "rotation", gait_t, [(a, 0, 0) for a in swing(28)]),
            track(hips + "/LegR", "rotation", gait_t, [(a, 0, 0) for a in swing(28, phase=0.5)]),
            track(torso + "/ArmL", "rotation", gait_t, [(a, 0, -8) for a in swing(24, phase=0.5)]),
            track(torso + "/ArmR", "rotation", gait_t, [(a, 0, 8) for a in swing(24)]),
            track(torso, "rotation", gait_t, [(10, 4 * s, 0) for s in swing(1)]),
            track(hips, "position", gait_t, [(0, BRUTE_HIPS + 0.1 * abs(s), 0) for s in swing(1)])]),
        # The wind-up lifts both fists overhead, the slam lands at 0.68 s, then the brute heaves back up.
        "Attack": (1.3, False, [
            track(torso + "/ArmL", "rotation", [0, 0.5, 0.62, 0.7, 1.0, 1.3],
                  [(0, 0, -6), (-165, 0, -25), (-170, 0, -25), (-40, 0, -10), (-30, 0, -8), (0, 0, -6)]),
            track(torso + "/ArmR", "rotation", [0, 0.5, 0.62, 0.7, 1.0, 1.3],
                  [(0, 0, 6), (-165, 0, 25), (-170, 0, 25), (-40, 0, 10), (-30, 0, 8), (0, 0, 6)]),
            track(torso, "rotation", [0, 0.5, 0.62, 0.7, 1.0, 1.3],
                  [(0, 0, 0), (-18, 0, 0), (-20, 0, 0), (32, 0, 0), (28, 0, 0), (0, 0, 0)]),
            track(hips, "position", [0, 0.5, 0.7, 1.0, 1.3],
                  [(0, BRUTE_HIPS, 0), (0, BRUTE_HIPS + 0.15, 0), (0, BRUTE_HIPS - 0.25, 0.2),
                   (0, BRUTE_HIPS - 0.2, 0.2), (0, BRUTE_HIPS, 0)])]),
        "Dead": (1.3, False, [
            track("Rig", "rotation", [0, 0.4, 1.0, 1.3], [(0, 0, 0), (-12, 0, 4), (-82, 0, 8), (-86, 0, 8)]),
            track("Rig", "position", [0, 1.0, 1.3], [(0, 0, 0), (0, 0.5, -0.3), (0, 0.62, -0.3)]),
            track(torso + "/ArmL", "rotation", [0, 1.3], [(0, 0, -6), (-20, 0, -75)]),
            track(torso + "/ArmR", "rotation", [0, 1.3], [(0, 0, 6), (-20, 0, 75)]),
            track(torso + "/Head", "rotation", [0, 1.3], [(0, 0, 0), (-20, 30, 0)]),
            track(hips + "/LegL", "rotation", [0, 1.3], [(0, 0, 0), (10, 0, -10)]),
            track(hips + "/LegR", "rotation", [0, 1.3], [(0, 0, 0), (10, 0, 10)])]),
    }


BRUTE_EVENTS = [{"time": 0.68, "op": "MeleeAttack"}, {"time": 1.3, "op": "AttackEnd"}]


def brute_template():
    radius, height = 1.1, 4.1
    return obj("Melee Boss", layer="Enemy", tag="Boss", comps=[
        {"type": "CharacterController", "radius": radius, "height": height, "center": [0, round(height / 2 + 0.03, 3), 0]},
        {"type": "BossAnimator", "_animator": "/Model"},
        {"type": "MeleeBossController", "_attackDamage": 12, "_maxHealth": 160, "_moveSpeed": 3.4, "_rotationSpeed": 4,
         "_income": 100, "_id": 2, "_idleTimeTresholdRange": [1.0, 1.8], "_bossRewards": "Laser",
         **loot_refs()}],
        children=[
            obj("Model", comps=[{"type": "Animator", "controller": "BossMelee"},
                                {"type": "BossAnimationEventHandler", "_meleeBossAttackTrigger": "/Reach"}],
                children=[brute_model()]),
            # The reach starts clear of the boss's own capsule: nothing but the player should stay in it.
            obj("Reach", (0, 1.0, 2.25), layer="Trigger", comps=[
                {"type": "BoxCollider", "isTrigger": True, "size": [2.6, 2.0, 1.9]},
                {"type": "MeleeBossAttackTrigger"}]),
            halo([1.0, 0.45, 0.1, 0.35], 1.9),
            obj("Glow", (0, 0.8, 1.6), comps=[{"type": "Light", "kind": "Point", "color": "#ff7a2a", "intensity": 1.1,
                                               "range": 6}])])


# ----------------------------------------------------------------------------------------------------------------
# The ranged boss: a hovering hooded caster in deep teal robes with a magenta crystal heart, eyes and crown, and
# five projectile slots fanned over its head.

WARDEN = {"robe": "#16606b", "trim": "#0b2f36", "bone": "#d9f2ee", "crystal": "#ff3fd2", "core": "#ffd1f4"}
WARDEN_HOVER = 0.55
SLOTS = [(-1.6, 4.4, 0.3), (-0.8, 4.95, 0.3), (0, 5.2, 0.3), (0.8, 4.95, 0.3), (1.6, 4.4, 0.3)]


def warden_model():
    mats = [mat(WARDEN["robe"]), mat(WARDEN["trim"]), mat(WARDEN["bone"]), mat(WARDEN["crystal"], emission=0.95),
            mat(WARDEN["core"], emission=1.0)]
    robe = [part("Cone", (0, 0.95, 0), (2.3, 1.9, 2.3)),
            part("Cylinder", (0, 0.05, 0), (2.25, 0.06, 2.25), m=1),
            part("Sphere", (0, 1.95, 0), (1.5, 1.3, 1.2)),
            part("Sphere", (0, 1.95, 0.42), (0.62, 0.62, 0.42), m=3),
            part("Sphere", (0, 1.95, 0.6), (0.3, 0.3, 0.2), m=4),
            part("Cube", (0, 1.2, 0.78), (0.18, 1.5, 0.05), (-22, 0, 0), 1)]
    for side in (-1, 1):
        robe.append(part("Sphere", (0.75 * side, 2.4, 0), (0.7, 0.5, 0.7), m=1))
        robe.append(part("Cone", (0.82 * side, 2.75, 0), (0.18, 0.45, 0.18), (0, 0, -25 * side), 3))
    head = [part("Sphere", (0, 0, -0.05), (1.0, 1.05, 1.0)),
            part("Sphere", (0, -0.05, 0.22), (0.7, 0.7, 0.6), m=1),
            part("Sphere", (-0.16, 0.0, 0.45), (0.16, 0.1, 0.08), m=3),
            part("Sphere", (0.16, 0.0, 0.45), (0.16, 0.1, 0.08), m=3),
            part("Cone", (0, 0.55, -0.15), (0.5, 0.6, 0.5), (-25, 0, 0))]
    for k, x in enumerate((-0.4, -0.2, 0, 0.2, 0.4)):
        h = 0.55 - 0.12 * abs(x) * 5
        head.append(part("Cone", (x, 0.55 + h / 2, 0.1), (0.14, h, 0.14), (0, 0, -x * 40), 3))
    arm = [part("Capsule", (0, -0.5, 0), (0.36, 0.5, 0.36)),
           part("Cone", (0, -0.95, 0), (0.55, 0.5, 0.55), m=1),
           part("Sphere", (0, -1.25, 0.05), (0.3, 0.3, 0.3), m=2),
           part("Sphere", (0, -1.45, 0.1), (0.3, 0.3, 0.3), m=3)]
    shards = []
    for k in range(3):
        a = 2 * math.pi * k / 3
        shards.append(part("Cube", (1.55 * math.cos(a), 0, 1.55 * math.sin(a)), (0.22, 0.5, 0.22), (0, math.degrees(a), 45), 3))
    rig = obj("Rig", (0, WARDEN_HOVER, 0), children=[
        obj("Robe", comps=[renderer(mats, robe)], children=[
            obj("Head", (0, 2.95, 0.05), comps=[renderer(mats, head)]),
            obj("ArmL", (-1.05, 2.45, 0.1), comps=[renderer(mats, arm)]),
            obj("ArmR", (1.05, 2.45, 0.1), comps=[renderer(mats, arm)])]),
        obj("Shards", (0, 1.5, 0), comps=[renderer(mats, shards)])])
    return rig


def warden_clips():
    rig, robe = "Rig", "Rig/Robe"
    hover = lambda d, bob: track(rig, "position", cycle(d), [(0, WARDEN_HOVER + bob * s, 0) for s in swing(1)])
    spin = lambda d, turns: track(rig + "/Shards", "rotation", [0, d / 2, d], [(0, 0, 0), (0, 180 * turns, 0), (0, 360 * turns, 0)])
    cast_t = [0, 0.3, 0.95, 1.15, 1.25, 1.95, 2.3]
    return {
        "Idle": (2.4, True, [hover(2.4, 0.18), spin(2.4, 1),
                             track(robe + "/ArmL", "rotation", [0, 1.2, 2.4], [(0, 0, -10), (-10, 0, -16), (0, 0, -10)]),
                             track(robe + "/ArmR", "rotation", [0, 1.2, 2.4], [(0, 0, 10), (-10, 0, 16), (0, 0, 10)]),
                             track(robe + "/Head", "rotation", [0, 1.2, 2.4], [(6, -12, 0), (0, 12, 0), (6, -12, 0)])]),
        "Walk": (1.2, True, [hover(1.2, 0.12), spin(1.2, 1),
                             track(robe, "rotation", [0, 1.2], [(14, 0, 0), (14, 0, 0)]),
                             track(robe + "/ArmL", "rotation", cycle(1.2), [(30 + a, 0, -14) for a in swing(8)]),
                             track(robe + "/ArmR", "rotation", cycle(1.2), [(30 + a, 0, 14) for a in swing(8, phase=0.5)])]),
        # Both hands rise while the volley grows over its head, then thrust forward shot by shot.
        "Attack": (2.3, False, [hover(2.3, 0.1), spin(2.3, 2),
                                track(robe + "/ArmL", "rotation", cast_t,
                                      [(0, 0, -10), (-150, 0, -30), (-160, 0, -28), (-95, 0, -12), (-100, 0, -12),
                                       (-90, 0, -12), (0, 0, -10)]),
                                track(robe + "/ArmR", "rotation", cast_t,
                                      [(0, 0, 10), (-150, 0, 30), (-160, 0, 28), (-95, 0, 12), (-100, 0, 12),
                                       (-90, 0, 12), (0, 0, 10)]),
                                track(robe, "rotation", [0, 0.3, 1.05, 1.2, 1.95, 2.3],
                                      [(0, 0, 0), (-12, 0, 0), (-12, 0, 0), (16, 0, 0), (12, 0, 0), (0, 0, 0)])]),
        "Dead": (1.5, False, [track(rig, "position", [0, 0.5, 1.5], [(0, WARDEN_HOVER, 0), (0, WARDEN_HOVER + 0.4, 0), (0, -0.6, 0)]),
                              track(rig, "rotation", [0, 1.5], [(0, 0, 0), (-30, 25, 70)]),
                              track(rig + "/Shards", "position", [0, 1.5], [(0, 1.5, 0), (0, -0.3, 0)]),
                              track(robe + "/Head", "rotation", [0, 1.5], [(0, 0, 0), (35, 0, 20)]),
                              track(robe + "/ArmL", "rotation", [0, 1.5], [(0, 0, -10), (-30, 0, -80)]),
                              track(robe + "/ArmR", "rotation", [0, 1.5], [(0, 0, 10), (-30, 0, 80)])]),
    }


# The volley grows over the caster's head one shot at a time and leaves shot by shot, the last grown first; a
# healthy boss's three are all away 1.45 s into the cast.
WARDEN_EVENTS = ([{"time": round(0.25 + 0.15 * i, 2), "op": "SpawnProjectile"} for i in range(5)]
                 + [{"time": round(1.15 + 0.15 * i, 2), "op": "FireProjectile"} for i in range(5)]
                 + [{"time": 2.3, "op": "AttackEnd"}])


def warden_template():
    radius, height = 1.15, 4.2
    slots = [obj("Slot %d" % i, p) for i, p in enumerate(SLOTS)]
    return obj("Ranged Boss", layer="Enemy", tag="Boss", comps=[
        {"type": "CharacterController", "radius": radius, "height": height, "center": [0, round(height / 2 + 0.03, 3), 0]},
        {"type": "BossAnimator", "_animator": "/Model"},
        {"type": "RangedBossController", "_attackDamage": 10, "_maxHealth": 140, "_moveSpeed": 2.4, "_rotationSpeed": 3,
         "_income": 100, "_id": 1, "_idleTimeTresholdRange": [1.2, 2.2], "_bossRewards": "Jetpack",
         **loot_refs()}],
        children=[
            obj("Model", comps=[{"type": "Animator", "controller": "BossRanged"},
                                {"type": "BossAnimationEventHandler", "_bossProjectile": "@BossProjectile",
                                 "_projectileSpawnPoint": "/Model/Slots"}],
                children=[warden_model(), obj("Slots", children=slots)]),
            halo([1.0, 0.25, 0.82, 0.35], 1.9),
            obj("Glow", (0, 0.8, 1.6), comps=[{"type": "Light", "kind": "Point", "color": "#ff4fd8", "intensity": 1.1,
                                               "range": 6}])])


def projectile_template():
    mats = [mat([1.0, 0.25, 0.82, 0.85], emission=1.0), mat("#fff0fb", emission=1.0), mat([1.0, 0.5, 0.9, 0.5], emission=1.0)]
    return obj("BossProjectile", scale=0, layer="BossProjectile", comps=[
        renderer(mats, [part("Sphere", (0, 0, 0), (0.75, 0.75, 0.75)),
                        part("Sphere", (0, 0, 0), (0.42, 0.42, 0.42), m=1),
                        part("Sphere", (0, 0, 0), (1.05, 1.05, 1.05), m=2)]),
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.3},
        {"type": "RigidBody", "isKinematic": True},
        {"type": "BossProjectile", "_speed": 5, "_range": 10}])


def controller(clips, events):
    states = []
    for name in ("Idle", "Walk", "Attack", "Dead"):
        duration, loop, tracks = clips[name]
        s = {"name": name, "duration": duration, "tracks": tracks}
        if not loop:
            s["loop"] = False
        if name == "Attack":
            s["events"] = events
        states.append(s)
    return {"parameters": {}, "layers": [{"name": "Base", "weight": 1, "default": "Idle", "states": states,
                                          "transitions": []}]}


# ----------------------------------------------------------------------------------------------------------------
# The screen-wide boss bar: a name plate over a wide bar near the top of the HUD, hidden until a fight begins.


def boss_bar():
    def rect(amin, amax, pivot, pos, size):
        return {"type": "UiRect", "anchorMin": amin, "anchorMax": amax, "pivot": pivot, "anchoredPosition": pos,
                "sizeDelta": size}

    return obj("Boss Bar", active=False, comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -30], [-100, 104])], children=[
        obj("Name", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 46]),
                           {"type": "Label", "text": "<b>BOSS</b>", "fontSize": 40, "color": "#FFE3F6",
                            "alignment": "MiddleCenter", "raycastTarget": False}]),
        obj("Frame", comps=[rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 58]),
                            {"type": "Image", "sprite": "RoundedRect", "cornerRadius": 29,
                             "color": [0.08, 0.05, 0.1, 0.9], "raycastTarget": False}], children=[
            obj("Fill", comps=[rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-12, -12]),
                               {"type": "Image", "sprite": "RoundedRect", "cornerRadius": 23, "color": "#ff3f7a",
                                "fillMethod": "Horizontal", "fillAmount": 1, "raycastTarget": False}])])])


# ----------------------------------------------------------------------------------------------------------------
# A boss area: a walled yard with one corridor in from the south. The outer trigger at the corridor's mouth toggles
# the glowing creature wall; the inner one, inside the yard, raises the gate behind the player and the fight can
# begin. The boss waits at the far side, beyond its wake distance from the inner trigger.

ROCK = ["#6e4a36", "#5c3d2c", "#7a5440"]


def rock_wall(name, center, size, k):
    """A low wall of piled rock: a base as long as the wall, boulders along its top. Low enough that the camera,
    behind and above, sees over it into the yard."""
    cx, cz = center
    sx, sz = size
    h = 1.5
    mats = [mat(ROCK[k % 3]), mat(ROCK[(k + 1) % 3]), mat("#4a3022")]
    parts = [part("Cube", (0, 0, 0), (sx, h, sz), m=2)]
    length = max(sx, sz)
    n = max(1, int(round(length / 0.95)))
    for i in range(n):
        f = ((i + 0.5) / n - 0.5) * length
        d = 0.95 + 0.3 * ((i * 7 + k * 3) % 5) / 4
        x, z = (f, 0) if sx > sz else (0, f)
        y = h / 2 - 0.05 + 0.08 * ((i + k) % 3)
        parts.append(part("Sphere", (x, y, z), (d, 0.6 * d, min(d, 1.3 * min(sx, sz))), m=(i + k) % 2))
    return obj(name, (cx, h / 2, cz), layer="Obstacle",
               comps=[renderer(mats, parts), {"type": "BoxCollider", "size": [round(sx, 3), h + 0.6, round(sz, 3)]}])


def boss_area(z0, half, barrier_color):
    """The yard spans x in [-half, half] and z in [z0, z0 + 2 half] of its own space; its corridor runs from z0 - 4
    to z0, the way in from -z."""
    walls = []
    t = 1.2
    far = z0 + 2 * half
    walls.append(rock_wall("North", (0, far + t / 2), (2 * half + 2 * t, t), 0))
    walls.append(rock_wall("West", (-half - t / 2, z0 + half), (t, 2 * half + 2 * t), 1))
    walls.append(rock_wall("East", (half + t / 2, z0 + half), (t, 2 * half + 2 * t), 2))
    gap = 2.5
    side = (half - gap) / 2
    walls.append(rock_wall("South West", (-gap - side, z0 - t / 2), (2 * side, t), 1))
    walls.append(rock_wall("South East", (gap + side, z0 - t / 2), (2 * side, t), 0))
    walls.append(rock_wall("Corridor West", (-gap - t / 2, z0 - 2.6), (t, 4.0), 2))
    walls.append(rock_wall("Corridor East", (gap + t / 2, z0 - 2.6), (t, 4.0), 1))
    barrier = obj("Creature Wall", (0, 0.95, z0 - 2.2), layer="Obstacle", comps=[
        renderer([mat(barrier_color, emission=0.9)], [part("Cube", (0, 0, 0), (2 * gap, 1.9, 0.25))]),
        {"type": "BoxCollider", "size": [2 * gap, 1.9, 0.3]}])
    # The gate that shuts the player in: a slab of the yard's rock banded with the area's glow.
    gate = obj("Gate", (0, 0.95, z0 - 0.6), layer="Obstacle", active=False, comps=[
        renderer([mat("#5c3d2c"), mat(barrier_color, emission=0.9)],
                 [part("Cube", (0, 0, 0), (2 * gap, 1.9, 0.9)), part("Cube", (0, 0.55, 0.46), (2 * gap - 0.4, 0.18, 0.05), m=1),
                  part("Cube", (0, 0.55, -0.46), (2 * gap - 0.4, 0.18, 0.05), m=1)]),
        {"type": "BoxCollider", "size": [2 * gap, 1.9, 0.9]}])
    # Rock spires to duck behind, taller than the shots come in: a homing shot that meets one bursts harmlessly, and
    # the boss's chase rays steer round them.
    cover = []
    for i, (fx, fz, r) in enumerate([(-0.5, 0.55, 0.9), (0.5, 0.75, 1.0), (-0.55, 1.45, 1.0), (0.45, 1.6, 0.85)]):
        mats = [mat(ROCK[i % 3]), mat(ROCK[(i + 1) % 3]), mat("#4a3022")]
        cover.append(obj("Spire %d" % (i + 1), (fx * half, 0, z0 + fz * half), rot=(0, 37 * i, 0), layer="Obstacle",
                         comps=[renderer(mats, [part("Sphere", (0, 0.55 * r, 0), (2.1 * r, 1.5 * r, 2.0 * r), m=2),
                                                part("Sphere", (0.1 * r, 1.5 * r, -0.05 * r), (1.6 * r, 1.7 * r, 1.5 * r)),
                                                part("Sphere", (-0.05 * r, 2.45 * r, 0.05 * r), (1.0 * r, 1.2 * r, 1.0 * r), m=1),
                                                part("Sphere", (0.75 * r, 0.3 * r, 0.5 * r), (0.9 * r, 0.7 * r, 0.8 * r), m=1)]),
                                {"type": "CapsuleCollider", "center": [0, round(1.45 * r, 3), 0], "radius": round(0.9 * r, 3),
                                 "height": round(3.2 * r, 3)}]))
    area = obj("Boss Area", children=[obj("Walls", children=walls), obj("Cover", children=cover), barrier, gate])
    entrance = obj("Boss Entrance", comps=[{"type": "BossEnterTrigger", "_enemyWall": "/Boss Area/Creature Wall",
                                            "_bossAreaWall": "/Boss Area/Gate"}], children=[
        obj("Outer", (0, 1, z0 - 4.4), tag="BossEnter", layer="Trigger",
            comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2 * gap, 2, 1.2]}]),
        obj("Inner", (0, 1, z0 + 1.6), tag="BossEnterSecond", layer="Trigger",
            comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2 * gap + 2, 2, 1.2]}])])
    return area, entrance


def placed(objects, origin, yaw):
    """Roots built in an area's own space, placed at `origin` turned by `yaw` degrees."""
    for o in objects:
        o["position"] = v(*origin)
        if yaw:
            o["rotation"] = v(0, yaw, 0)
    return objects


def to_world(local, origin, yaw):
    r = math.radians(yaw)
    x, y, z = local
    return (origin[0] + x * math.cos(r) + z * math.sin(r), origin[1] + y, origin[2] - x * math.sin(r) + z * math.cos(r))


def boss_at(template, name, controller_type, local, origin, yaw):
    """The boss inside its area, facing the way in."""
    return {"template": template, "name": name, "position": v(*to_world(local, origin, yaw)),
            "rotation": v(0, (180 + yaw) % 360, 0),
            "components": [{"type": controller_type, "_bossEnterTrigger": "/Boss Entrance"}]}


def bar_object(title):
    bar = boss_bar()
    bar["children"][0]["components"][1]["text"] = "<b>%s</b>" % title
    return bar


def arm_scene(scene, title):
    """The managers, pool and HUD of an outdoor scene take the boss fight: the bar, the end of the stage and the
    projectiles' pool. Running it again changes nothing more."""
    for o in scene["objects"]:
        key = o.get("name", o.get("template"))
        if key == "Managers":
            for c in o["components"]:
                if c["type"] == "EX_GameManager":
                    c["bossFilbar"] = "/HUD/Boss Bar/Frame/Fill"
                    c["bossHealthBar"] = "/HUD/Boss Bar"
                if c["type"] == "ObjectPool" and not any(p["template"] == "@BossProjectile" for p in c["objectsToPool"]):
                    c["objectsToPool"].append({"template": "@BossProjectile", "poolSize": 10})
            o["components"] = [c for c in o["components"] if c["type"] != "BossKillController"]
            o["components"].append({"type": "BossKillController", "_sceneChange": "/HUD/Fade",
                                    "_CompletePamel": "/UIShell/Level Complete Panel"})
        if key == "HUD":
            o["children"] = [c for c in o["children"] if c.get("name") != "Boss Bar"]
            # Under the fade, which covers it at the end like everything else.
            fade = next(i for i, c in enumerate(o["children"]) if c.get("name") == "Fade")
            o["children"].insert(fade, bar_object(title))


BOSS_OBJECTS = {"Boss Ground", "Boss Cliff", "Boss Area", "Boss Entrance", "Ranged Boss", "Melee Boss"}


def arena_scene(template, name, controller_type, half, boss_z, barrier_color, title):
    """A test scene made of Crater Fields' managers, HUD, UI shell and player around one boss area."""
    crater = json.load(open(os.path.join(ROOT, "scenes", "CraterFields.json")))
    keep = {"Managers", "ParticleManager", "Main Camera", "Follow Camera", "Sun", "Player", "HUD", "UIShell"}
    scene = {"objects": [o for o in crater["objects"] if o.get("name", o.get("template")) in keep]}
    arm_scene(scene, title)
    ground = obj("Ground", (0, 0, 14), scale=(40, 1, 60), layer="Ground", comps=[
        {"type": "MeshRenderer", "mesh": "Plane",
         "materials": [mat("#b8703e", texture="Checker", tiling=[5.0, 7.5], patternColor=[0.25, 0.1, 0, 0.045])]},
        {"type": "BoxCollider", "center": [0, -0.55, 0], "size": [1, 1, 1]}])
    z0 = 12
    area, entrance = boss_area(z0, half, barrier_color)
    boss = boss_at(template, name, controller_type, (0, 0, boss_z), (0, 0, 0), 0)
    scene["objects"][3:3] = [ground, area, entrance, boss]
    return scene


def split_edge(edge, prefix, x, z_lo, z_hi, gap, offset=(0, 0)):
    """The island's edge wall along x, opened between gap[0] and gap[1] (world z) for a corridor's mouth. The edge
    may sit under a parent placed at `offset` (x, z)."""
    at = next(i for i, c in enumerate(edge["children"]) if c["name"].startswith(prefix))
    kept = [c for c in edge["children"] if not c["name"].startswith(prefix)]
    g0, g1 = gap[0] - offset[1], gap[1] - offset[1]
    lo, hi = z_lo - offset[1], z_hi - offset[1]
    kept[at:at] = [obj(prefix + " South", (x, 1.5, (lo + g0) / 2), comps=[{"type": "BoxCollider", "size": [1, 3, round(g0 - lo, 3)]}]),
                   obj(prefix + " North", (x, 1.5, (g1 + hi) / 2), comps=[{"type": "BoxCollider", "size": [1, 3, round(hi - g1, 3)]}])]
    edge["children"] = kept


def boss_yard(scene, origin, yaw, z0, half, barrier_color, template, name, controller_type, boss_z, title):
    """A boss yard on its own ground beyond an island's edge: the corridor's mouth at `origin`, the yard along the
    local +z that `yaw` turns into the world, and the look of the scene's introduction into it."""
    scene["objects"] = [o for o in scene["objects"] if o.get("name") not in BOSS_OBJECTS]
    arm_scene(scene, title)
    corners = [to_world((x, 0, z), origin, yaw) for x in (-half - 1.2, half + 1.2) for z in (z0 - 4.6, z0 + 2 * half + 1.2)]
    x0, x1 = min(c[0] for c in corners), max(c[0] for c in corners)
    z_lo, z_hi = min(c[2] for c in corners), max(c[2] for c in corners)
    center = ((x0 + x1) / 2, 0, (z_lo + z_hi) / 2)
    ground = obj("Boss Ground", center, scale=(x1 - x0, 1, z_hi - z_lo), layer="Ground", comps=[
        {"type": "MeshRenderer", "mesh": "Plane",
         "materials": [mat("#a9663a", texture="Checker", tiling=[3.0, 2.6], patternColor=[0.25, 0.1, 0, 0.05])]},
        {"type": "BoxCollider", "center": [0, -0.55, 0], "size": [1, 1, 1]}])
    cliff = obj("Boss Cliff", (center[0], -1.7, center[2]), scale=(x1 - x0 + 0.6, 3.2, z_hi - z_lo + 0.6),
                comps=[{"type": "MeshRenderer", "mesh": "Cube", "materials": [mat("#5a3020")]}])
    area, entrance = boss_area(z0, half, barrier_color)
    boss = boss_at(template, name, controller_type, (0, 0, boss_z), origin, yaw)
    at = next(i for i, o in enumerate(scene["objects"]) if o.get("template") == "Player" or o.get("name") == "Player")
    scene["objects"][at:at] = [ground, cliff] + placed([area, entrance], origin, yaw) + [boss]
    look_at_yard(scene, to_world((0, 0, boss_z), origin, yaw))


def look_at_yard(scene, center):
    """The first play's look at the point of interest is a look at the boss in its yard."""
    for o in scene["objects"]:
        if o.get("name") == "Boss Look Camera":
            height = o["position"][1]
            # Pitched down 55 degrees: the view's centre meets the ground this far ahead of the camera.
            ahead = height / math.tan(math.radians(55))
            o["position"] = v(center[0], height, center[2] - ahead)


def find(objects, name):
    return next(o for o in objects if o.get("name") == name)


# Crater Fields' boss yard lies east of the field, through a gap in its east edge: the corridor's mouth at the
# field's edge (x = 20), the yard 18 units square beyond it, the ranged boss just past its middle, within its wake
# distance of the inner gate: a player who walks in wakes it, and the walls hide it from the field.
CRATER_ORIGIN = (20, 0, 22)
CRATER_Z0 = 4
CRATER_HALF = 9
CRATER_GAP = (19.5, 24.5)


def crater_fields():
    path = os.path.join(ROOT, "scenes", "CraterFields.json")
    scene = json.load(open(path))
    boss_yard(scene, CRATER_ORIGIN, 90, CRATER_Z0, CRATER_HALF, [1.0, 0.25, 0.82, 0.55], "BossRanged", "Ranged Boss",
              "RangedBossController", CRATER_Z0 + CRATER_HALF + 1, "CRATER WARDEN")
    split_edge(find(scene["objects"], "Edge"), "East", 20.5, -17, 45, CRATER_GAP)
    with open(path, "w") as f:
        f.write(pretty(scene) + "\n")


# Crystal Ridge's boss yard lies west of the base island, before the crystal wall: the laser it gives is what
# opens that wall. The corridor's mouth is in the west edge; the melee boss waits at the yard's far end, so it wakes
# as the player passes the inner gate rather than charging down the corridor.
RIDGE_ORIGIN = (-16, 0, 20)
RIDGE_Z0 = 4
RIDGE_HALF = 9
RIDGE_GAP = (17.5, 22.5)
RIDGE_BASE = (0, 16)


def crystal_ridge():
    path = os.path.join(ROOT, "scenes", "CrystalRidge.json")
    scene = json.load(open(path))
    boss_yard(scene, RIDGE_ORIGIN, -90, RIDGE_Z0, RIDGE_HALF, [1.0, 0.45, 0.1, 0.55], "BossMelee", "Melee Boss",
              "MeleeBossController", RIDGE_Z0 + 2 * RIDGE_HALF - 2, "RIDGE BRUTE")
    base = find(scene["objects"], "Ridge Base")
    split_edge(find(base["children"], "Edge"), "West", -16.5, -15, 47, RIDGE_GAP, RIDGE_BASE)
    with open(path, "w") as f:
        f.write(pretty(scene) + "\n")


def pretty(value, indent=0, prefix=0, suffix=0):
    """The scenes' layout: a value on one line when it fits in 119 columns, else one member a line."""
    one = json.dumps(value, separators=(", ", ": "), ensure_ascii=False)
    if len(one) + indent + prefix + suffix <= 119 or not isinstance(value, (dict, list)) or not value:
        return one
    pad = " " * (indent + 2)
    last = len(value) - 1
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + pretty(x, indent + 2, len(json.dumps(k)) + 2, int(i < last))
                 for i, (k, x) in enumerate(value.items())]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + pretty(x, indent + 2, 0, int(i < last)) for i, x in enumerate(value)]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(path, data, compact=False):
    with open(path, "w") as f:
        if compact:
            f.write(json.dumps(data, separators=(", ", ": ")) + "\n")
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def main():
    write(os.path.join(ROOT, "templates", "BossMelee.json"), brute_template())
    write(os.path.join(ROOT, "templates", "BossRanged.json"), warden_template())
    write(os.path.join(ROOT, "templates", "BossProjectile.json"), projectile_template())
    write(os.path.join(ROOT, "templates", "BossBar.json"), boss_bar())
    write(os.path.join(ROOT, "animators", "BossMelee.json"), controller(brute_clips(), BRUTE_EVENTS))
    write(os.path.join(ROOT, "animators", "BossRanged.json"), controller(warden_clips(), WARDEN_EVENTS))
    tests = os.path.join(ROOT, "..", "tests", "enemies")
    crater_fields()
    crystal_ridge()
    with open(os.path.join(tests, "melee_boss_arena.json"), "w") as f:
        f.write(pretty(arena_scene("BossMelee", "Melee Boss", "MeleeBossController", 11, 31, [1.0, 0.45, 0.1, 0.55],
                                   "RIDGE BRUTE")) + "\n")
    with open(os.path.join(tests, "ranged_boss_arena.json"), "w") as f:
        f.write(pretty(arena_scene("BossRanged", "Ranged Boss", "RangedBossController", 9, 27, [1.0, 0.25, 0.82, 0.55],
                                   "CRATER WARDEN")) + "\n")


if __name__ == "__main__":
    main()
