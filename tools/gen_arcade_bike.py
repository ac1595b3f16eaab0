#!/usr/bin/env python3
"""Writes the arcade bike of the waypoint-loop scenes: assets/templates/arcade/bike.json.

The arcade bike has no wheel physics: the root object carries the capsule
character mover, a rigid body, the controller (player_movement), its ground
probe (regular_raycast) and the desktop pedals (ArcadeKeys). What the player
sees is the child "bike", the visual model that leans into turns about the
tyres' contact line: the same kind of smooth procedural motorbike as the stunt
bikes (tools/gen_bikes.py builds its parts), its brake lights, and the rider,
whose limbs are jointed (thigh -> shin, upper arm -> forearm, torso -> head and
arms) so that the rider's clips can pose them.

The rider's clips key every joint in each clip (so whichever clip is written
last leaves a whole pose): riding and standing on layer 0, the boost tuck on
layer 1 above them, the death slump on layer 2 above everything. Poses are
given as targets (feet, hands, torso lean) and turned into joint angles here.

Coordinates: x right, y up, z forward; the model's origin ("bike") is on the
ground line under the middle of the bike.

Run: python3 tools/gen_arcade_bike.py   (from the repository root)
"""
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
import gen_bikes as gb  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "templates", "arcade", "bike.json")

PAINT = "#e8541a"      # the arcade bike's orange
TRIM = "#1c1c1c"
SUIT = "#2b5fd0"
SUIT_TRIM = "#f2f2f2"
HELMET = "#f2f2f2"

# The capsule: upright, its bottom at the root's origin.
CAPSULE = {"radius": 0.6, "height": 1.7}
# The root settles this far above the ground (the mover's skin and the shapes'
# margin); the model sits that much lower, so its tyres touch the road.
REST_LIFT = 0.08

# Tunables of the controller (world units are metres).
TUNABLES = {
    "max_speed": 110.0,
    "max_speed_at_grass": 45.0,
    "max_speed_at_stones": 35.0,
    "break_power": 50.0,
    "skid_break_intensity": 60.0,
    "max_acceleration": 10.0,
    "max_turn_angle": 120.0,
    "platform_is_desktop": True,
}

LOOK = {
    "paint": PAINT,
    "head": [0, 0.46, 0.52],
    "grips": [0.32, 0.55, 0.4],
    "lamp": {"kind": "round", "shell": TRIM},
    "front_fender": "low",
    "fork_color": "#d4a020",
    "frame": {"at": [0, 0.3, 0.3],
              "mesh": {"shape": "group", "parts": [
                  {"shape": "roundedBox", "size": [0.36, 0.26, 0.4], "radius": 0.1, "rotation": [-18, 0, 0]},
                  {"shape": "roundedBox", "size": [0.3, 0.12, 0.26], "radius": 0.05, "center": [0, -0.16, 0.1]}]}},
    "tank": {"at": [0, 0.4, 0.12], "color": PAINT,
             "mesh": {"shape": "roundedBox", "size": [0.38, 0.22, 0.46], "radius": 0.1, "rotation": [-8, 0, 0]}},
    "seat": {"at": [0, 0.37, -0.3],
             "mesh": {"shape": "roundedBox", "size": [0.27, 0.08, 0.42], "radius": 0.035, "rotation": [-5, 0, 0]}},
    "seat_z": [-0.5, 0.34], "tail_z": -0.6,
    "tail": {"at": [0, 0.39, -0.62], "light": [0, 0.03, -0.2], "color": PAINT,
             "mesh": {"shape": "roundedBox", "size": [0.24, 0.1, 0.4], "radius": 0.045, "rotation": [-10, 0, 0]}},
    "engine": {"at": [0, -0.02, 0.06], "parts": gb.engine_parts(0.3, 0.3, 0.42), "color": "#2c2c2c"},
    "exhaust": {"pipe_r": 0.03,
                "pipes": [([0.06, 0.0, 0.3], [0.11, -0.26, 0.1]), ([0.11, -0.26, 0.1], [0.15, -0.2, -0.22])],
                "silencer": {"shape": "lathe", "profile": [[0, -0.2], [0.065, -0.19], [0.07, 0.0], [0.058, 0.2],
                                                           [0, 0.21]],
                             "rotation": [-72, 0, 0], "center": [0.17, -0.12, -0.42], "segments": 16},
                "color": "#b8b8c4"},
    "tyres": (0.058, 0.075), "rims": "cast", "rim_color": "#1e1e1e",
    "extras": [],
    "rider": {"hip": [0, 0.43, -0.25], "pitch": 32, "peg": [0.17, -0.07, -0.2]},  # replaced below
    "suit_trim": SUIT_TRIM, "helmet": HELMET,
}

HIP = [0, 0.43, -0.25]      # the rider's hip, bike space (gen_bikes' "rider" style)
PITCH = 32                  # torso lean at rest, degrees forward
PEG = [0.17, -0.07, -0.2]   # right foot peg, bike space
THIGH, SHIN = 0.44, 0.46
UPPER_ARM, FOREARM = 0.29, 0.30


# ------------------------------------------------------------- small maths

def rx(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def rz(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def mm(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mv(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def tr(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def ry(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def euler_m(e):
    """The rotation of Euler angles (x, y, z) as the engine makes it: z, then x, then y."""
    return mm(ry(e[1]), mm(rx(e[0]), rz(e[2])))


def euler_xz(ax, az):
    return euler_m((ax, 0.0, az))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def aim(rest_dir, target_dir, parent=None):
    """Euler angles (x, y, z) of the shortest turn that brings a limb lying
    along rest_dir (in its parent's frame) to point along target_dir (in the
    rider's frame); `parent` is the parent's rotation in the rider's frame."""
    want = gb.norm(mv(tr(parent), target_dir) if parent else target_dir)
    d = gb.norm(rest_dir)
    axis = cross(d, want)
    sin_a = gb.length(axis)
    cos_a = max(-1.0, min(1.0, gb.dot(d, want)))
    if sin_a < 1e-9:
        return (0.0, 0.0, 0.0)
    half = math.atan2(sin_a, cos_a) / 2
    ax = gb.scale(axis, math.sin(half) / sin_a)
    w, qx, qy, qz = math.cos(half), ax[0], ax[1], ax[2]
    # The engine's own reading of a rotation as Euler angles (Y * X * Z).
    x = math.asin(max(-1.0, min(1.0, 2 * (w * qx - qy * qz))))
    y = math.atan2(2 * (w * qy + qx * qz), 1 - 2 * (qx * qx + qy * qy))
    z = math.atan2(2 * (w * qz + qx * qy), 1 - 2 * (qx * qx + qz * qz))
    return tuple(round(math.degrees(a), 2) for a in (x, y, z))


# ------------------------------------------------------------------- rider

def rel_hip(p):
    return gb.sub(p, HIP)


def torso_point(p, pitch=PITCH):
    return gb.rot_x(p, pitch)


SHOULDER = [0.19, 0.50, 0.0]   # upright torso, right side
HIP_JOINT = [0.1, -0.02, 0.0]  # right side, relative to the hip


def rest_limbs():
    """Joint positions of the rest pose (rider space, origin at the hip)."""
    out = {}
    for side, s in ((-1, "L"), (1, "R")):
        sh = torso_point([SHOULDER[0] * side, SHOULDER[1], SHOULDER[2]])
        grip = rel_hip([LOOK["grips"][0] * side, LOOK["grips"][1], LOOK["grips"][2]])
        elbow = gb.limb_dir_bend(sh, grip, UPPER_ARM, FOREARM, [side * 0.7, -0.7, 0.0])
        hj = [HIP_JOINT[0] * side, HIP_JOINT[1], HIP_JOINT[2]]
        foot = rel_hip([PEG[0] * side, PEG[1], PEG[2]])
        knee = gb.limb_dir_bend(hj, foot, THIGH, SHIN, [side * 0.35, 0.2, 1.0])
        out[s] = {"shoulder": sh, "elbow": elbow, "grip": grip, "hip": hj, "knee": knee, "foot": foot}
    return out


REST = rest_limbs()


def mesh(shape, color):
    return {"type": "MeshRenderer", "fields": {"mesh": shape, "material": gb.mat(color)}}


def rider_tree():
    """Rider (hip pivot, clips) > Torso > Head, Arm > Forearm; Thigh > Shin."""
    suit, dark = SUIT, TRIM
    torso_children = [{
        "name": "Head", "position": gb.r3(torso_point([0, 0.58, 0.02])),
        "components": [mesh({"shape": "ellipsoid", "radii": [0.135, 0.145, 0.16],
                             "center": gb.r3(gb.rot_x([0, 0.15, 0.0], PITCH * 0.3)), "segments": 16}, HELMET)],
        "children": [
            gb.obj("Visor", {"shape": "ellipsoid", "radii": [0.105, 0.055, 0.08],
                             "center": gb.r3(gb.rot_x([0, 0.15, 0.095], PITCH * 0.3)), "segments": 16},
                   gb.mat("#1a2430"), shadows=False),
            gb.obj("Stripe", {"shape": "ellipsoid", "radii": [0.03, 0.15, 0.165],
                              "center": gb.r3(gb.rot_x([0, 0.155, 0.0], PITCH * 0.3)), "segments": 12},
                   gb.mat(PAINT), shadows=False),
            gb.obj("Neck", gb.tube([0, -0.04, 0], [0, 0.05, 0], 0.06, segments=10), gb.mat(dark), shadows=False),
        ],
    }]
    legs = []
    for s in ("L", "R"):
        j = REST[s]
        torso_children.append({
            "name": "Arm" + s, "position": gb.r3(j["shoulder"]),
            "components": [mesh(gb.tube([0, 0, 0], gb.sub(j["elbow"], j["shoulder"]), 0.062, 0.05), suit)],
            "children": [{
                "name": "Forearm" + s, "position": gb.r3(gb.sub(j["elbow"], j["shoulder"])),
                "components": [mesh(gb.tube([0, 0, 0], gb.sub(j["grip"], j["elbow"]), 0.05, 0.04), suit)],
                "children": [gb.obj("Glove", {"shape": "ellipsoid", "radii": [0.05, 0.045, 0.06],
                                              "center": gb.r3(gb.sub(j["grip"], j["elbow"]))},
                                    gb.mat(dark), shadows=False)],
            }],
        })
        legs.append({
            "name": "Thigh" + s, "position": gb.r3(j["hip"]),
            "components": [mesh(gb.tube([0, 0, 0], gb.sub(j["knee"], j["hip"]), 0.085, 0.065), suit)],
            "children": [{
                "name": "Shin" + s, "position": gb.r3(gb.sub(j["knee"], j["hip"])),
                "components": [mesh(gb.tube([0, 0, 0], gb.sub(j["foot"], j["knee"]), 0.06, 0.048), suit)],
                "children": [gb.obj("Boot", {"shape": "roundedBox", "size": [0.1, 0.12, 0.26], "radius": 0.04,
                                             "center": gb.r3(gb.add(gb.sub(j["foot"], j["knee"]), [0, -0.01, 0.05]))},
                                    gb.mat(SUIT_TRIM), shadows=False)],
            }],
        })
    torso = {
        "name": "Torso",
        "components": [mesh({"shape": "roundedBox", "size": [0.38, 0.56, 0.25], "radius": 0.09,
                             "center": gb.r3(torso_point([0, 0.3, 0])), "rotation": [PITCH, 0, 0]}, suit)],
        "children": torso_children + [
            gb.obj("Stripe", {"shape": "roundedBox", "size": [0.39, 0.08, 0.26], "radius": 0.03,
                              "center": gb.r3(torso_point([0, 0.36, 0])), "rotation": [PITCH, 0, 0]},
                   gb.mat(SUIT_TRIM), shadows=False)],
    }
    return {"name": "Rider", "position": gb.r3([HIP[0], HIP[1] - gb.GROUND, HIP[2]]),
            "children": [torso] + legs}


# ------------------------------------------------------------------- poses

CHANNELS = ["Rider:position.y", "Torso:rotation.x", "Torso:rotation.z", "Torso/Head:rotation.x"]
for _s in ("L", "R"):
    for _limb in ("Torso/Arm%s" % _s, "Torso/Arm%s/Forearm%s" % (_s, _s), "Thigh%s" % _s,
                  "Thigh%s/Shin%s" % (_s, _s)):
        CHANNELS += [_limb + ":rotation." + _a for _a in "xyz"]
REST_Y = HIP[1] - gb.GROUND


def pose(lean=0.0, roll=0.0, drop=0.0, head=0.0, feet=None, hands=None):
    """Joint angles of one pose.
    lean: torso pitch forward beyond the rest, degrees; roll: torso roll
    (positive to the rider's left); drop: hip lowered by, metres; head: nod
    forward; feet / hands: {"L"/"R": target in bike space} (default: pegs and
    grips, which stay where they are on the bike as the rider moves)."""
    feet = feet or {}
    hands = hands or {}
    v = {"Rider:position.y": round(REST_Y - drop, 4), "Torso:rotation.x": lean, "Torso:rotation.z": roll,
         "Torso/Head:rotation.x": head}
    t_rot = euler_xz(lean, roll)
    hip_now = [HIP[0], HIP[1] - drop, HIP[2]]
    for side, s in ((-1, "L"), (1, "R")):
        j = REST[s]
        # Arms: shoulders move with the torso, hands go to their targets.
        sh = mv(t_rot, j["shoulder"])
        hand = gb.sub(hands.get(s, [LOOK["grips"][0] * side, LOOK["grips"][1], LOOK["grips"][2]]), hip_now)
        elbow = gb.limb_dir_bend(sh, hand, UPPER_ARM, FOREARM, [side * 0.7, -0.7, 0.0])
        arm = aim(gb.sub(j["elbow"], j["shoulder"]), gb.sub(elbow, sh), t_rot)
        a_rot = mm(t_rot, euler_m(arm))
        fore = aim(gb.sub(j["grip"], j["elbow"]), gb.sub(hand, elbow), a_rot)
        # Legs: from the hip joint to the foot target.
        foot = gb.sub(feet.get(s, [PEG[0] * side, PEG[1], PEG[2]]), hip_now)
        knee = gb.limb_dir_bend(j["hip"], foot, THIGH, SHIN, [side * 0.35, 0.2, 1.0])
        thigh = aim(gb.sub(j["knee"], j["hip"]), gb.sub(knee, j["hip"]))
        shin = aim(gb.sub(j["foot"], j["knee"]), gb.sub(foot, knee), euler_m(thigh))
        for limb, e in (("Torso/Arm" + s, arm), ("Torso/Arm%s/Forearm%s" % (s, s), fore), ("Thigh" + s, thigh),
                        ("Thigh%s/Shin%s" % (s, s), shin)):
            for axis, a in zip("xyz", e):
                v[limb + ":rotation." + axis] = a
    return v


GROUND_Y = gb.GROUND + 0.02  # a sole on the road, bike space


def foot_down(side, z=-0.05, out=0.42):
    return [side * out, GROUND_Y, z]


def peg(side):
    return [PEG[0] * side, PEG[1], PEG[2]]


def grip(side):
    return [LOOK["grips"][0] * side, LOOK["grips"][1], LOOK["grips"][2]]


def P(lean=0.0, roll=0.0, drop=0.0, head=0.0, feet=None, hands=None):
    """A pose's targets, with the pegs and grips where none is given."""
    feet, hands = feet or {}, hands or {}
    return {"lean": lean, "roll": roll, "drop": drop, "head": head,
            "feet": {"L": feet.get("L", peg(-1)), "R": feet.get("R", peg(1))},
            "hands": {"L": hands.get("L", grip(-1)), "R": hands.get("R", grip(1))}}


def mix(a, b, f):
    lerp = lambda x, y: x + (y - x) * f  # noqa: E731
    vec = lambda u, w: [lerp(u[i], w[i]) for i in range(3)]  # noqa: E731
    return {"lean": lerp(a["lean"], b["lean"]), "roll": lerp(a["roll"], b["roll"]),
            "drop": lerp(a["drop"], b["drop"]), "head": lerp(a["head"], b["head"]),
            "feet": {k: vec(a["feet"][k], b["feet"][k]) for k in "LR"},
            "hands": {k: vec(a["hands"][k], b["hands"][k]) for k in "LR"}}


RIDE = P()
RIDE_BOB = P(lean=2, drop=0.015, head=-2)
STAND = P(lean=-18, drop=-0.02, head=8, feet={"L": foot_down(-1, 0.0)})
PUSH = P(lean=-22, head=10, feet={"L": foot_down(-1, 0.15), "R": foot_down(1, 0.15)})
PADDLE_L = P(lean=-22, head=10, feet={"L": foot_down(-1, -0.2), "R": foot_down(1, 0.2)})
PADDLE_R = P(lean=-22, head=10, feet={"L": foot_down(-1, 0.2), "R": foot_down(1, -0.2)})
TUCK = P(lean=22, drop=0.07, head=-20)
TUCK_LOW = P(lean=24, drop=0.08, head=-22)
SLUMP = P(lean=40, roll=35, drop=0.12, head=35,
          hands={"L": [-0.55, 0.05, 0.2], "R": [0.3, 0.2, 0.35]},
          feet={"L": [-0.35, GROUND_Y + 0.1, -0.1]})

STEPS = 4  # keys per change of pose, so the joints take the targets' way between them


def clip(name, length, wrap, layer, frames):
    """frames: [(time, pose targets)]; every channel keyed at every key."""
    keys = []
    for i, (t, p) in enumerate(frames):
        if i == 0:
            keys.append((t, pose(**p)))
            continue
        t0, p0 = frames[i - 1]
        for k in range(1, STEPS + 1):
            f = k / STEPS
            keys.append((t0 + (t - t0) * f, pose(**mix(p0, p, f))))
    curves = []
    for ch in CHANNELS:
        path, prop = ch.split(":")
        path = "" if path == "Rider" else path
        curves.append({"path": path, "property": prop, "keys": [[round(t, 3), round(v[ch], 3)] for t, v in keys]})
    return {"name": name, "length": length, "wrap": wrap, "layer": layer, "curves": curves}


def clips():
    return [
        clip("slow_run", 1.2, "Loop", 0, [(0, RIDE), (0.6, RIDE_BOB), (1.2, RIDE)]),
        clip("stop_run", 0.5, "ClampForever", 0, [(0, RIDE), (0.5, STAND)]),
        clip("back_walk", 0.5, "Once", 0, [(0, STAND), (0.5, PUSH)]),
        clip("back_walk2", 1.0, "Loop", 0, [(0, PUSH), (0.25, PADDLE_L), (0.5, PUSH), (0.75, PADDLE_R), (1.0, PUSH)]),
        clip("boost_enter", 0.35, "Once", 1, [(0, RIDE), (0.35, TUCK)]),
        clip("boost", 0.8, "Loop", 1, [(0, TUCK), (0.4, TUCK_LOW), (0.8, TUCK)]),
        clip("boost_exit", 0.35, "Once", 1, [(0, TUCK), (0.35, RIDE)]),
        clip("death", 0.9, "ClampForever", 2, [(0, RIDE), (0.9, SLUMP)]),
    ]


# ---------------------------------------------------------------- the bike

def repaint(o):
    """The stunt bikes wear costume textures; the arcade bike is painted plain."""
    for c in o.get("components", []):
        if c["type"] == "MeshRenderer":
            m = c["fields"]["material"]
            if m.get("mainTexture", "").startswith("costumes/"):
                c["fields"]["material"] = gb.mat(PAINT)
    for ch in o.get("children", []):
        repaint(ch)
    return o


def particles(name, fields, position):
    return {"name": name, "active": False, "position": gb.r3(position),
            "components": [{"type": "ParticleSystem", "fields": fields}]}


def brake_light(name, x):
    tail = LOOK["tail"]
    at = gb.add(gb.add(tail["at"], tail["light"]), [x, 0.0, -0.005])
    return {"name": name, "active": False, "position": gb.body(at),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": {"shape": "ellipsoid", "radii": [0.045, 0.035, 0.03], "segments": 12},
                "material": {"color": "#ff2010", "floats": {"_Emission": 1.0}},
                "castShadows": False}}]}


def build():
    look = dict(LOOK, physics=[], comment="")
    stunt = gb.build(9, look)   # the parts of a stunt bike of this shape
    body = next(c for c in stunt["children"] if c["name"] == "Body")
    body["children"] = [p for p in body["children"] if p["name"] != "Rider"]
    body["position"] = [0, 0, 0]
    wheels = [c for c in stunt["children"] if c["name"].endswith("Wheel")]
    for w in wheels:
        w["position"] = gb.r3([0, gb.WHEEL_Y - gb.GROUND, w["position"][2]])
    rider = rider_tree()
    rider["components"] = [{"type": "Animation", "fields": {"clips": clips(), "clip": "slow_run"}}]
    model = {"name": "bike", "position": [0, -REST_LIFT, 0],
             "children": [body] + wheels + [brake_light("backlight1", -0.06), brake_light("backlight2", 0.06),
                                            rider]}
    gb.lean_tree(repaint(model))
    rear = [0, 0.02 - REST_LIFT, -gb.AXLE_Z - 0.05]
    smoke = particles("hard_break_particle", {
        "rate": 45, "direction": [0, 0.6, -1], "spread": 35, "speed": [0.6, 1.6], "lifetime": [0.6, 1.1],
        "emitRadius": 0.12, "startSize": 0.35, "endSize": 1.4, "startColor": [0.85, 0.85, 0.85, 0.7],
        "endColor": [0.7, 0.7, 0.7, 0], "drag": 1.5, "gravity": -0.05, "maxParticles": 120}, rear)
    grass = particles("grass_dust", {
        "rate": 60, "direction": [0, 1, -1], "spread": 30, "speed": [1.5, 3.5], "lifetime": [0.4, 0.8],
        "emitRadius": 0.1, "startSize": 0.12, "endSize": 0.25, "startColor": [0.32, 0.5, 0.16, 1],
        "endColor": [0.42, 0.36, 0.2, 0], "gravity": 0.8, "drag": 0.5, "maxParticles": 120}, rear)
    stones = particles("stone_dust", {
        "rate": 50, "direction": [0, 1, -1], "spread": 35, "speed": [1.0, 3.0], "lifetime": [0.6, 1.2],
        "emitRadius": 0.15, "startSize": 0.3, "endSize": 1.1, "startColor": [0.66, 0.6, 0.5, 0.8],
        "endColor": [0.6, 0.55, 0.46, 0], "gravity": -0.02, "drag": 1.0, "maxParticles": 120}, rear)
    pm = dict(TUNABLES)
    pm.update({"animation_obj": "bike/Rider", "hard_break_particle": "hard_break_particle", "bike": "bike",
               "backlight1": "bike/backlight1", "backlight2": "bike/backlight2"})
    return {
        "name": "ArcadeBike",
        "tag": "Player",
        "comment": ("The arcade bike of the waypoint-loop scenes: moved by its capsule, steered by the "
                    "'Horizontal' axis (platform_is_desktop) or the tilt; the scene points needle, "
                    "breaklightImg, AcclightImg, speed and speed1 at its HUD."),
        "components": [
            {"type": "CharacterController", "fields": {
                "radius": CAPSULE["radius"], "height": CAPSULE["height"],
                "center": [0, CAPSULE["height"] / 2, 0], "slopeLimit": 50, "skinWidth": 0.08}},
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 220,
                                             "constraints": 112}},
            {"type": "player_movement", "fields": pm},
            {"type": "regular_raycast", "fields": {"grass_particle": "grass_dust", "stone_particles": "stone_dust"}},
            {"type": "ArcadeKeys"},
        ],
        "children": [model, smoke, grass, stones],
    }


def dumps(d):
    """Indented JSON with arrays of numbers (and arrays of those) on one line each."""
    text = json.dumps(d, indent=1)
    number_list = re.compile(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]")
    text = number_list.sub(lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    keys = re.compile(r"\[\s*(\[[^\[\]]*\](?:,\s*\[[^\[\]]*\])*)\s*\]")
    return keys.sub(lambda m: "[" + re.sub(r"\],\s*\[", "], [", m.group(1)) + "]", text)


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write(dumps(build()))
        f.write("\n")
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
