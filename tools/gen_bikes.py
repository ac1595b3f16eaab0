#!/usr/bin/env python3
"""Writes the bike templates assets/templates/bikes/bike0..4.json.

Each bike is the same machine underneath (the physics fields of the
VehicleController, the chassis collider, the masses) with its own body: a
street roadster, a low cruiser, a sport bike, a trail bike and a superbike.
The pictures are built from smooth mesh shapes (tubes, lathes, rounded boxes,
tyres and rims); the rider is a set of limbs jointed at their origins, which
the rag-doll takes apart on a crash.

Coordinates here are the bike's own (x right, y up, z forward, origin at the
chassis body, about 0.48 m above the ground at rest); the "Body" object sits
on the ground line, so it leans about the tyres' contact line.

Run: python3 tools/gen_bikes.py   (from the repository root)
"""
import json
import math
import os

GROUND = -0.48          # ground line at rest, in the bike's space
WHEEL_Y = -0.15         # wheel centres at rest (spring at its rest load)
AXLE_Z = 0.72
WHEEL_R = 0.33          # wheelRadius of the VehicleController

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "templates", "bikes")


def r3(v):
    return [round(float(x), 4) for x in v]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def length(a):
    return math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)


def norm(a):
    n = length(a)
    return [a[0] / n, a[1] / n, a[2] / n]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def body(p):
    """A point of the bike's space in the Body object's space."""
    return r3([p[0], p[1] - GROUND, p[2]])


def mat(color, texture=None):
    m = {"color": color}
    if texture:
        m["mainTexture"] = texture
    return m


def plain_paint(texture):
    """A costume texture, showing only its plain base colour (for small pieces)."""
    return {"color": "#ffffff", "mainTexture": texture, "mainTextureScale": [0.04, 0.04],
            "mainTextureOffset": [0.05, 0.4]}


# Detail of the smooth shapes. The bike fills at most a third of the view
# behind the follow camera, so the engine's general-purpose defaults (16-sided
# tubes, 4-step rounded edges, 20-sided ellipsoids) spend triangles nobody
# sees, and the bike is drawn twice at high quality (camera and shadow map).
# These counts keep the outlines round at 1280x720 with under half the
# triangles. Thin parts inside the outline of bigger ones (rims and spokes
# within the tyre, the rails and bars, the lamp's lens) cast no shadow: in the
# shadow map they are a texel wide or hidden by their neighbours' shadows.
DETAIL = {
    "tube": {"segments": 10},
    "capsule": {"segments": 12},
    "ellipsoid": {"segments": 12},
    "cylinder": {"segments": 16},
    "lathe": {"segments": 16},
    "roundedBox": {"steps": 2},
}
# Explicit counts above these are lowered to them.
MAX_DETAIL = {"tube": 10, "capsule": 12, "ellipsoid": 16, "cylinder": 16, "lathe": 16, "roundedBox": 3,
              "torus": 32, "rim": 32}


def lean(mesh):
    """The mesh shape with its segment counts set to the bike's detail."""
    if not isinstance(mesh, dict):
        return mesh
    shape = mesh.get("shape")
    if shape == "group":
        return dict(mesh, parts=[lean(p) for p in mesh["parts"]])
    out = dict(mesh)
    for key, value in DETAIL.get(shape, {}).items():
        out.setdefault(key, value)
    key = "steps" if shape == "roundedBox" else "segments"
    if shape in MAX_DETAIL and key in out:
        out[key] = min(out[key], MAX_DETAIL[shape])
    if shape == "torus":
        out["sides"] = min(out.get("sides", 12), 10)
    return out


def lean_tree(o):
    """lean() on every mesh of an object tree."""
    for c in o.get("components", []):
        if c["type"] == "MeshRenderer":
            c["fields"]["mesh"] = lean(c["fields"]["mesh"])
    for ch in o.get("children", []):
        lean_tree(ch)
    return o


def obj(name, mesh, material, position=None, children=None, rotation=None, shadows=True):
    o = {"name": name}
    if position is not None:
        o["position"] = r3(position)
    if rotation is not None:
        o["rotation"] = r3(rotation)
    fields = {"mesh": mesh, "material": material}
    if not shadows:
        fields["castShadows"] = False
    o["components"] = [{"type": "MeshRenderer", "fields": fields}]
    if children:
        o["children"] = children
    return o


def group(name, position=None, children=None):
    o = {"name": name}
    if position is not None:
        o["position"] = r3(position)
    if children:
        o["children"] = children
    return o


def tube(a, b, r0, r1=None, segments=None):
    t = {"shape": "tube", "from": r3(a), "to": r3(b), "radius": round(r0, 4)}
    if r1 is not None and abs(r1 - r0) > 1e-6:
        t["radius2"] = round(r1, 4)
    if segments:
        t["segments"] = segments
    return t


def mirrored(shape_fn):
    """Both sides of a part: shape_fn(side) for side -1 and +1."""
    return {"shape": "group", "parts": [shape_fn(-1), shape_fn(1)]}


# ------------------------------------------------------------------ wheels

def wheel(name, z, tyre_tube, rim_kind, rim_color, tyre_color, disc=True):
    tyre_r = WHEEL_R - tyre_tube
    rim_r = WHEEL_R - 1.7 * tyre_tube
    spokes = {"wire": 20, "cast": 5, "disc": 0, "cast3": 3}[rim_kind]
    parts = [
        obj("Tyre", {"shape": "torus", "radius": round(tyre_r, 4), "tube": round(tyre_tube, 4),
                     "segments": 40, "sides": 12},
            mat(tyre_color), rotation=[0, 0, 90]),
        obj("Rim", {"shape": "rim", "radius": round(rim_r, 4), "width": round(tyre_tube * 1.3, 4),
                    "hub": 0.045, "spokes": spokes, "segments": 40},
            mat(rim_color), rotation=[0, 0, 90], shadows=False),
    ]
    if disc:
        parts.append(obj("Disc", {"shape": "cylinder", "radius": round(rim_r * 0.42, 4), "height": 0.006,
                                  "segments": 24, "center": [0, -0.055, 0]},
                         mat("#b8b8b8"), rotation=[0, 0, 90], shadows=False))
    return group(name, [0, WHEEL_Y, z], parts)


def arc(radius, width, a0, a1, n=6, thick=0.012, center=(0, 0, 0)):
    """A fender: bent panels along the arc of `radius` about X, from angle a0
    to a1 (degrees from straight up, positive towards the front)."""
    parts = []
    step = (a1 - a0) / n
    seg = math.radians(abs(step)) * radius * 1.08
    for i in range(n):
        a = math.radians(a0 + step * (i + 0.5))
        parts.append({"shape": "roundedBox", "size": [width, thick, round(seg, 4)], "radius": round(thick * 0.45, 4),
                      "center": r3(add(center, [0, radius * math.cos(a), radius * math.sin(a)])),
                      "rotation": [round(math.degrees(a), 3), 0, 0], "steps": 1})
    return {"shape": "group", "parts": parts}


# ------------------------------------------------------------------- rider

def limb_dir_bend(a, b, seg_a, seg_b, bend):
    """The middle joint of a two-part limb from a to b, bent towards `bend`."""
    d = sub(b, a)
    L = length(d)
    L = min(L, seg_a + seg_b - 1e-3)
    x = (seg_a ** 2 - seg_b ** 2 + L ** 2) / (2 * L)
    h = math.sqrt(max(seg_a ** 2 - x ** 2, 0.0))
    u = norm(d)
    perp = sub(bend, scale(u, dot(bend, u)))
    perp = norm(perp)
    return add(add(a, scale(u, x)), scale(perp, h))


def rot_x(p, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c]


def rider(style, suit_trim, helmet, visor, suit_texture):
    """The rider: "Rider" (the torso, wearing the suit costume) at the hip,
    and its limbs as children jointed at their origins. Limbs hang along their
    own tubes; nothing is rotated, so each part's frame is the rider's."""
    hip = style["hip"]               # bike space
    pitch = style["pitch"]           # torso lean forward, degrees
    grips = style["grips"]           # right grip, bike space
    peg = style["peg"]               # right foot peg, bike space
    knee_out = style.get("knee_out", 0.19)
    suit = mat("#ffffff", suit_texture)
    dark = mat("#1c1c1c")

    def torso_point(p):  # a point of the upright torso, pitched forward about the hip
        return rot_x(p, pitch)

    shoulder_l = [0.19, 0.50, 0.0]
    children = []
    # Head: helmet with its visor, jointed at the neck.
    neck = torso_point([0, 0.58, 0.02])
    head_fwd = style.get("head_pitch", -pitch * 0.7)
    children.append({
        "name": "Head", "position": r3(neck),
        "components": [{"type": "MeshRenderer", "fields": {
            "mesh": {"shape": "ellipsoid", "radii": [0.135, 0.145, 0.16], "center": r3(rot_x([0, 0.15, 0.0], pitch + head_fwd)),
                     "segments": 24},
            "material": mat(helmet)}}],
        "children": [
            obj("Visor", {"shape": "ellipsoid", "radii": [0.105, 0.055, 0.08],
                          "center": r3(rot_x([0, 0.15, 0.095], pitch + head_fwd)), "segments": 20},
                mat(visor), shadows=False),
            obj("Neck", tube([0, -0.04, 0], [0, 0.05, 0], 0.06, segments=10), dark, shadows=False),
        ],
    })
    for side, sname in ((-1, "L"), (1, "R")):
        sh = torso_point([shoulder_l[0] * side, shoulder_l[1], shoulder_l[2]])
        grip = [grips[0] * side - hip[0], grips[1] - hip[1], grips[2] - hip[2]]
        elbow = limb_dir_bend(sh, grip, 0.29, 0.30, [side * 0.7, -0.7, 0.0])
        children.append({
            "name": "Arm" + sname, "position": r3(sh),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": tube([0, 0, 0], sub(elbow, sh), 0.062, 0.05), "material": suit}}],
        })
        children.append({
            "name": "Forearm" + sname, "position": r3(elbow),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": tube([0, 0, 0], sub(grip, elbow), 0.05, 0.04), "material": suit}}],
            "children": [obj("Glove", {"shape": "ellipsoid", "radii": [0.05, 0.045, 0.06],
                                       "center": r3(sub(grip, elbow))}, dark, shadows=False)],
        })
        hj = [0.1 * side, -0.02, 0.0]
        foot = [peg[0] * side - hip[0], peg[1] - hip[1], peg[2] - hip[2]]
        knee = limb_dir_bend(hj, foot, 0.44, 0.46, [side * 0.35, 0.2, 1.0])
        knee[0] = side * max(abs(knee[0]), knee_out)
        children.append({
            "name": "Thigh" + sname, "position": r3(hj),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": tube([0, 0, 0], sub(knee, hj), 0.085, 0.065), "material": suit}}],
        })
        children.append({
            "name": "Shin" + sname, "position": r3(knee),
            "components": [{"type": "MeshRenderer", "fields": {
                "mesh": tube([0, 0, 0], sub(foot, knee), 0.06, 0.048), "material": suit}}],
            "children": [obj("Boot", {"shape": "roundedBox", "size": [0.1, 0.12, 0.26], "radius": 0.04,
                                      "center": r3(add(sub(foot, knee), [0, -0.01, 0.05]))},
                             mat(suit_trim), shadows=False)],
        })
    torso = {
        "name": "Rider", "position": body(hip),
        "components": [{"type": "MeshRenderer", "fields": {
            "mesh": {"shape": "roundedBox", "size": [0.38, 0.56, 0.25], "radius": 0.09,
                     "center": r3(torso_point([0, 0.3, 0])), "rotation": [pitch, 0, 0]},
            "material": suit}}],
        "children": children,
    }
    return torso


# ------------------------------------------------------------------- bikes

def fork_and_bars(b):
    """The steering: "Fork" turns about the front axle's upright (placed by
    BikeFrontEnd); "Fork/Sliders" follow the front wheel's spring."""
    head = b["head"]              # steering head (top of the fork), bike space
    axle = [0, WHEEL_Y, AXLE_Z]
    origin = axle
    rel = lambda p: r3(sub(p, origin))
    fw = b.get("fork_width", 0.1)
    fork_len = length(sub(head, axle))
    u = norm(sub(axle, head))
    split = add(head, scale(u, fork_len * 0.55))   # where the sliders begin
    up_r, lo_r = b.get("fork_r", (0.024, 0.032))
    chrome = mat(b.get("fork_color", "#c8c8c8"))
    children = [
        obj("Stanchions", mirrored(lambda s: tube(rel([s * fw, head[1] + 0.02, head[2] - 0.01]),
                                                  rel([s * fw, split[1] - 0.03, split[2]]), up_r)),
            chrome),
        obj("Clamp", {"shape": "roundedBox", "size": [2 * fw + 0.08, 0.04, 0.09], "radius": 0.018,
                      "center": rel(head)}, mat("#2a2a2a")),
        obj("Bars", {"shape": "group", "parts": [
            tube(rel([-b["grips"][0], b["grips"][1], b["grips"][2]]), rel([b["grips"][0], b["grips"][1], b["grips"][2]]),
                 0.014, segments=10),
            tube(rel([-b["grips"][0], b["grips"][1], b["grips"][2]]), rel([-b["grips"][0] + 0.11, b["grips"][1], b["grips"][2]]),
                 0.02, segments=10),
            tube(rel([b["grips"][0] - 0.11, b["grips"][1], b["grips"][2]]), rel([b["grips"][0], b["grips"][1], b["grips"][2]]),
                 0.02, segments=10),
            tube(rel(head), rel([0, b["grips"][1] - 0.02, b["grips"][2]]), 0.02, segments=10),
        ]}, mat(b.get("bars_color", "#202020")), shadows=False),
    ]
    lamp = b["lamp"]
    if lamp["kind"] == "round":
        c = add(head, [0, -0.07, 0.13])
        children.append(obj("Headlight", {"shape": "lathe", "profile": [[0, -0.09], [0.07, -0.085], [0.095, -0.04],
                                                                        [0.1, 0.03], [0.1, 0.03], [0, 0.03]],
                                          "segments": 24, "center": rel(c), "rotation": [90, 0, 0]},
                            mat(lamp.get("shell", "#1e1e1e")),
                            children=[obj("Lens", {"shape": "ellipsoid", "radii": [0.088, 0.088, 0.025],
                                                   "center": rel(add(c, [0, 0, 0.03]))}, mat("#fff6c8"),
                                                shadows=False)]))
    elif lamp["kind"] == "plate":
        c = add(head, [0, -0.1, 0.11])
        children.append(obj("Headlight", {"shape": "roundedBox", "size": [0.26, 0.3, 0.05], "radius": 0.02,
                                          "center": rel(c), "rotation": [-18, 0, 0]},
                            mat(lamp.get("shell", "#f0f0f0")),
                            children=[obj("Lens", {"shape": "ellipsoid", "radii": [0.06, 0.045, 0.02],
                                                   "center": rel(add(c, [0, 0.0, 0.03]))}, mat("#fff6c8"))]))
    # Sliders and the front fender move with the wheel.
    slider = [
        obj("Legs", mirrored(lambda s: tube([s * fw, 0.0, 0.0], rel([s * fw, split[1] + 0.06, split[2]]), lo_r, lo_r * 0.95)),
            mat(b.get("slider_color", "#303030"))),
    ]
    fender = b.get("front_fender")
    if fender == "low":
        slider.append(obj("Fender", arc(WHEEL_R + 0.04, 0.15, -50, 75, 7), plain_paint(b["costume"])))
    elif fender == "high":
        slider.append(obj("Fender", {"shape": "roundedBox", "size": [0.16, 0.03, 0.55], "radius": 0.012,
                                     "center": [0, 0.24 + (split[1] - axle[1]) * 0.2, 0.1], "rotation": [-8, 0, 0]},
                          plain_paint(b["costume"])))
    children.append(group("Sliders", [0, 0, 0], slider))
    return group("Fork", body(origin), children)


def build(n, b):
    paint = b["paint"]
    costume = "costumes/bike%d.png" % n
    b["costume"] = costume
    parts = []
    # Frame: the painted piece that wears the bike costume.
    fr = b["frame"]
    parts.append(obj("Frame", fr["mesh"], mat("#ffffff", costume), position=body(fr["at"])))
    # Frame rails from the steering head to the swing-arm pivot.
    head = b["head"]
    pivot = [0, -0.02, -0.12]
    rails = {"shape": "group", "parts": [
        tube(sub(head, fr["at"]), sub([0.09, 0.12, -0.02], fr["at"]), 0.028),
        tube(sub(head, fr["at"]), sub([-0.09, 0.12, -0.02], fr["at"]), 0.028),
        tube(sub([0.09, 0.12, -0.02], fr["at"]), sub([0.08, pivot[1], pivot[2]], fr["at"]), 0.028),
        tube(sub([-0.09, 0.12, -0.02], fr["at"]), sub([-0.08, pivot[1], pivot[2]], fr["at"]), 0.028),
        tube(sub([0.08, 0.2, -0.08], fr["at"]), sub([0.07, b["seat_z"][1] + 0.05, b["tail_z"]], fr["at"]), 0.018),
        tube(sub([-0.08, 0.2, -0.08], fr["at"]), sub([-0.07, b["seat_z"][1] + 0.05, b["tail_z"]], fr["at"]), 0.018),
    ]}
    parts[0]["children"] = [obj("Rails", rails, mat(b.get("rail_color", "#3a3a3a")), shadows=False)]
    if "tank" in b:
        t = b["tank"]
        parts.append(obj("Tank", t["mesh"], mat(t.get("color", paint)), position=body(t["at"])))
    # Seat.
    s = b["seat"]
    parts.append(obj("Seat", s["mesh"], mat(s.get("color", "#161616")), position=body(s["at"])))
    # Engine: a block with its cylinders and the crankcase cover.
    e = b["engine"]
    parts.append(obj("Engine", {"shape": "group", "parts": e["parts"]}, mat(e.get("color", "#4a4a4a")),
                     position=body(e["at"])))
    # Exhaust: header pipe and silencer.
    x = b["exhaust"]
    parts.append(obj("Exhaust", {"shape": "group", "parts": [tube(a, c, x["pipe_r"]) for a, c in x["pipes"]]},
                     mat(x.get("pipe_color", "#9a9a9a")), position=body([0, 0, 0]),
                     children=[obj("Silencer", x["silencer"], mat(x.get("color", "#c0c0c0")))]))
    # Swing arm, pivoting at the frame, turned by BikeFrontEnd to follow the rear wheel.
    rear = [0, WHEEL_Y, -AXLE_Z]
    arm = sub(rear, pivot)
    parts.append(obj("SwingArm", mirrored(lambda sd: tube([sd * 0.085, 0, 0], [sd * 0.085, arm[1], arm[2]], 0.03, 0.022)),
                     mat(b.get("arm_color", "#2e2e2e")), position=body(pivot)))
    # Rear fender / tail.
    if "tail" in b:
        t = b["tail"]
        parts.append(obj("Tail", t["mesh"], plain_paint(costume) if t.get("plain") else mat("#ffffff", costume),
                         position=body(t["at"]),
                         children=[obj("TailLight", {"shape": "ellipsoid", "radii": [0.05, 0.025, 0.02],
                                                     "center": r3(t["light"])}, mat("#e01818"), shadows=False)]))
    if b.get("rear_fender", True):
        parts.append(obj("RearFender", arc(WHEEL_R + 0.05, b.get("rear_fender_width", 0.2), -15, -105, 6, 0.014),
                         plain_paint(costume), position=body([0, WHEEL_Y, -AXLE_Z])))
    for extra in b.get("extras", []):
        parts.append(extra)
    parts.append(fork_and_bars(b))
    parts.append(rider(b["rider"] | {"grips": b["grips"]}, b["suit_trim"], b["helmet"], b.get("visor", "#1a2430"),
                       "costumes/rider%d.png" % n))

    physics = b["physics"]
    root = {
        "name": "Bike%d" % n,
        "tag": "Player",
        "comment": b["comment"],
        "components": physics + [
            {"type": "BikeFrontEnd", "fields": {"fork": "Body/Fork", "sliders": "Body/Fork/Sliders",
                                                "swingArm": "Body/SwingArm"}},
            {"type": "RiderPose", "fields": {"rider": "Body/Rider", "frame": "Body/Frame"}},
            {"type": "RiderCrash", "fields": {
                "rider": "Body/Rider",
                "parts": ["Body/Rider", "Body/Rider/Head", "Body/Rider/ArmL", "Body/Rider/ForearmL",
                          "Body/Rider/ArmR", "Body/Rider/ForearmR", "Body/Rider/ThighL", "Body/Rider/ShinL",
                          "Body/Rider/ThighR", "Body/Rider/ShinR"],
                "joinedTo": [-1, 0, 0, 2, 0, 4, 0, 6, 0, 8]}},
        ],
        "children": [
            {"name": "COM", "position": [0, -0.2, 0]},
            {"name": "Body", "position": [0, GROUND, 0], "children": parts},
            wheel("FrontWheel", AXLE_Z, b["tyres"][0], b["rims"], b.get("rim_color", "#d0d0d0"), "#1b1b1b"),
            wheel("RearWheel", -AXLE_Z, b["tyres"][1], b["rims"], b.get("rim_color", "#d0d0d0"), "#1b1b1b",
                  disc=b.get("rear_disc", True)),
        ],
    }
    return root


def physics_of(path):
    with open(path) as f:
        d = json.load(f)
    return [c for c in d["components"] if c["type"] in ("Rigidbody", "BoxCollider", "VehicleController")]


def engine_parts(w=0.28, h=0.3, l=0.42, cyl="upright"):
    p = [{"shape": "roundedBox", "size": [w, h, l], "radius": 0.06},
         {"shape": "cylinder", "radius": 0.11, "height": w + 0.06, "rotation": [0, 0, 90],
          "center": [0, -0.06, -0.08], "segments": 20}]
    if cyl == "upright":
        p.append({"shape": "roundedBox", "size": [w * 0.8, 0.2, 0.2], "radius": 0.04, "center": [0, h * 0.55, 0.08],
                  "rotation": [-15, 0, 0]})
    elif cyl == "vee":
        p.append({"shape": "capsule", "radius": 0.075, "height": 0.34, "center": [0, h * 0.55, 0.14], "rotation": [30, 0, 0]})
        p.append({"shape": "capsule", "radius": 0.075, "height": 0.34, "center": [0, h * 0.55, -0.1], "rotation": [-30, 0, 0]})
    return p


def main():
    bikes = {}
    # 0: a street roadster: round lamp, teardrop tank (the painted piece), wire wheels.
    bikes[0] = {
        "comment": "A street roadster: round headlight, painted teardrop tank, wire wheels; the all-rounder.",
        "paint": "#c81e1e",
        "head": [0, 0.45, 0.5],
        "grips": [0.34, 0.6, 0.36],
        "lamp": {"kind": "round"},
        "front_fender": "low",
        "frame": {"at": [0, 0.36, 0.18],
                  "mesh": {"shape": "roundedBox", "size": [0.34, 0.22, 0.5], "radius": 0.1, "steps": 5}},
        "seat": {"at": [0, 0.33, -0.3],
                 "mesh": {"shape": "roundedBox", "size": [0.28, 0.09, 0.52], "radius": 0.04}},
        "seat_z": [-0.5, 0.3], "tail_z": -0.62,
        "tail": {"at": [0, 0.3, -0.62], "light": [0, 0.02, -0.12],
                 "mesh": {"shape": "roundedBox", "size": [0.2, 0.06, 0.26], "radius": 0.025}},
        "engine": {"at": [0, -0.02, 0.04], "parts": engine_parts()},
        "exhaust": {"pipe_r": 0.028,
                    "pipes": [([0.06, 0.1, 0.26], [0.12, -0.22, 0.14]), ([0.12, -0.22, 0.14], [0.17, -0.16, -0.28])],
                    "silencer": tube([0.17, -0.16, -0.26], [0.19, -0.06, -0.68], 0.055, 0.05)},
        "tyres": (0.055, 0.065), "rims": "wire",
        "rider": {"hip": [0, 0.4, -0.26], "pitch": 22, "peg": [0.17, -0.12, -0.14]},
        "suit_trim": "#222222", "helmet": "#f2f2f2",
    }
    # 1: a low cruiser: long raked fork, high bars, fat tank, twin silencers.
    bikes[1] = {
        "comment": "A low cruiser: long raked fork, wide bars, a fat painted tank and twin silencers.",
        "paint": "#1d3f9a",
        "head": [0, 0.42, 0.42],
        "grips": [0.4, 0.7, 0.28],
        "lamp": {"kind": "round", "shell": "#c8c8c8"},
        "front_fender": "low",
        "fork_color": "#d8d8d8", "slider_color": "#d8d8d8", "bars_color": "#c8c8c8",
        "frame": {"at": [0, 0.33, 0.14],
                  "mesh": {"shape": "roundedBox", "size": [0.38, 0.2, 0.52], "radius": 0.095, "steps": 5}},
        "seat": {"at": [0, 0.2, -0.3],
                 "mesh": {"shape": "group", "parts": [
                     {"shape": "roundedBox", "size": [0.36, 0.08, 0.34], "radius": 0.035},
                     {"shape": "roundedBox", "size": [0.22, 0.1, 0.2], "radius": 0.04, "center": [0, 0.04, -0.22]}]},
                 "color": "#3a2415"},
        "seat_z": [-0.5, 0.18], "tail_z": -0.62,
        "tail": {"at": [0, 0.15, -0.66], "light": [0, 0.04, -0.1], "plain": True,
                 "mesh": arc(WHEEL_R + 0.06, 0.24, -100, 40, 8, 0.016, (0, -0.3, -0.06))},
        "engine": {"at": [0, -0.04, 0.04], "parts": engine_parts(0.3, 0.26, 0.4, "vee"), "color": "#8a8a8a"},
        "exhaust": {"pipe_r": 0.03,
                    "pipes": [([0.08, 0.1, 0.18], [0.16, -0.18, 0.06]), ([0.08, 0.06, -0.1], [0.16, -0.08, -0.22])],
                    "silencer": {"shape": "group", "parts": [
                        tube([0.16, -0.18, 0.06], [0.2, -0.2, -0.75], 0.042, 0.046),
                        tube([0.16, -0.08, -0.22], [0.2, -0.08, -0.72], 0.042, 0.046)]},
                    "color": "#e0e0e0"},
        "tyres": (0.06, 0.075), "rims": "wire", "rim_color": "#e6e6e6", "rear_fender": False,
        "rider": {"hip": [0, 0.3, -0.3], "pitch": -4, "peg": [0.24, -0.1, 0.3], "knee_out": 0.22},
        "suit_trim": "#3a2415", "helmet": "#111111", "visor": "#303030",
    }
    # 2: a sport bike: half fairing (the painted piece), clip-on bars, cast wheels, high tail.
    bikes[2] = {
        "comment": "A sport bike: half fairing, clip-on bars, cast wheels and a high tail.",
        "paint": "#f0c018",
        "head": [0, 0.46, 0.52],
        "grips": [0.3, 0.5, 0.42],
        "lamp": {"kind": "none"},
        "front_fender": "low",
        "frame": {"at": [0, 0.3, 0.46],
                  "mesh": {"shape": "group", "parts": [
                      {"shape": "roundedBox", "size": [0.42, 0.4, 0.36], "radius": 0.12, "rotation": [-20, 0, 0]},
                      {"shape": "roundedBox", "size": [0.3, 0.14, 0.3], "radius": 0.05, "center": [0, 0.2, 0.04],
                       "rotation": [-38, 0, 0]}]}},
        "extras": [obj("Screen", {"shape": "roundedBox", "size": [0.26, 0.02, 0.22], "radius": 0.01,
                                  "center": [0, 0.0, 0.0], "rotation": [-55, 0, 0]},
                       mat("#9fd8ff"), position=body([0, 0.58, 0.55]), shadows=False),
                   obj("Headlight", {"shape": "group", "parts": [
                       {"shape": "ellipsoid", "radii": [0.05, 0.035, 0.03], "center": [0.07, 0, 0]},
                       {"shape": "ellipsoid", "radii": [0.05, 0.035, 0.03], "center": [-0.07, 0, 0]}]},
                       mat("#fff6c8"), position=body([0, 0.36, 0.63]), shadows=False)],
        "tank": {"at": [0, 0.38, 0.14], "color": "#202020",
                 "mesh": {"shape": "roundedBox", "size": [0.34, 0.2, 0.42], "radius": 0.09, "rotation": [-8, 0, 0]}},
        "seat": {"at": [0, 0.36, -0.28],
                 "mesh": {"shape": "roundedBox", "size": [0.26, 0.08, 0.4], "radius": 0.035, "rotation": [-6, 0, 0]}},
        "seat_z": [-0.5, 0.34], "tail_z": -0.6,
        "tail": {"at": [0, 0.38, -0.6], "light": [0, 0.03, -0.2], "color": "#f0c018",
                 "mesh": {"shape": "roundedBox", "size": [0.24, 0.1, 0.42], "radius": 0.045, "rotation": [-10, 0, 0]}},
        "engine": {"at": [0, -0.02, 0.06], "parts": engine_parts(0.3, 0.3, 0.42), "color": "#303030"},
        "exhaust": {"pipe_r": 0.028,
                    "pipes": [([0.06, 0.0, 0.3], [0.1, -0.25, 0.1]), ([0.1, -0.25, 0.1], [0.15, -0.2, -0.2])],
                    "silencer": tube([0.15, -0.2, -0.2], [0.17, 0.02, -0.55], 0.06, 0.05), "color": "#2a2a2a"},
        "tyres": (0.055, 0.07), "rims": "cast", "rim_color": "#303030",
        "rider": {"hip": [0, 0.42, -0.24], "pitch": 42, "peg": [0.17, -0.06, -0.2], "head_pitch": -30},
        "suit_trim": "#151515", "helmet": "#f0c018",
    }
    # 3: a trail bike: high front fender, number plate, flat long seat, wire wheels, high pipe.
    bikes[3] = {
        "comment": "A light trail bike: high fenders, a number plate, a long flat seat; grips hard and leans deep.",
        "paint": "#f2f2f2",
        "head": [0, 0.5, 0.5],
        "grips": [0.38, 0.68, 0.38],
        "lamp": {"kind": "plate", "shell": "#f2f2f2"},
        "front_fender": "high", "fender_color": "#f2f2f2",
        "fork_r": (0.026, 0.036), "fork_color": "#d4a020", "slider_color": "#1e1e1e",
        "frame": {"at": [0, 0.32, -0.05],
                  "mesh": {"shape": "group", "parts": [
                      {"shape": "roundedBox", "size": [0.3, 0.2, 0.38], "radius": 0.06, "center": [0, 0.06, 0.2]},
                      {"shape": "roundedBox", "size": [0.32, 0.2, 0.3], "radius": 0.05, "center": [0, 0.0, -0.3]}]}},
        "seat": {"at": [0, 0.47, -0.2],
                 "mesh": {"shape": "roundedBox", "size": [0.22, 0.07, 0.7], "radius": 0.03}, "color": "#1a1a1a"},
        "seat_z": [-0.55, 0.44], "tail_z": -0.7,
        "tail": {"at": [0, 0.44, -0.72], "light": [0, -0.02, -0.2], "color": "#f2f2f2",
                 "mesh": {"shape": "roundedBox", "size": [0.18, 0.03, 0.46], "radius": 0.012, "rotation": [12, 0, 0]}},
        "engine": {"at": [0, -0.02, 0.02], "parts": engine_parts(0.24, 0.28, 0.36), "color": "#5a5a5a"},
        "exhaust": {"pipe_r": 0.026,
                    "pipes": [([0.04, 0.12, 0.2], [0.12, -0.08, 0.16]), ([0.12, -0.08, 0.16], [0.15, 0.2, -0.3])],
                    "silencer": tube([0.15, 0.2, -0.3], [0.16, 0.33, -0.66], 0.05, 0.045), "color": "#a0a0a0"},
        "tyres": (0.062, 0.07), "rims": "wire", "rim_color": "#b0b0b0", "rear_disc": False,
        "rider": {"hip": [0, 0.52, -0.22], "pitch": 18, "peg": [0.16, -0.08, -0.1]},
        "suit_trim": "#e06010", "helmet": "#e06010", "visor": "#202020",
    }
    # 4: a superbike: full fairing to the front wheel (painted), screen, fat rear tyre, disc wheels.
    bikes[4] = {
        "comment": "A heavy superbike: full fairing and a fat rear tyre; the fastest and strongest, slow to turn.",
        "paint": "#7a2ad0",
        "head": [0, 0.46, 0.52],
        "grips": [0.3, 0.5, 0.42],
        "lamp": {"kind": "none"},
        "front_fender": "low",
        "fork_color": "#d4a020",
        "frame": {"at": [0, 0.2, 0.3],
                  "mesh": {"shape": "group", "parts": [
                      {"shape": "roundedBox", "size": [0.44, 0.56, 0.6], "radius": 0.14, "rotation": [-14, 0, 0]},
                      {"shape": "roundedBox", "size": [0.32, 0.16, 0.3], "radius": 0.06, "center": [0, 0.3, 0.2],
                       "rotation": [-40, 0, 0]}]}},
        "extras": [obj("Screen", {"shape": "roundedBox", "size": [0.28, 0.02, 0.26], "radius": 0.01,
                                  "rotation": [-58, 0, 0]},
                       mat("#9fd8ff"), position=body([0, 0.58, 0.55]), shadows=False),
                   obj("Headlight", {"shape": "group", "parts": [
                       {"shape": "ellipsoid", "radii": [0.06, 0.035, 0.03], "center": [0.08, 0, 0]},
                       {"shape": "ellipsoid", "radii": [0.06, 0.035, 0.03], "center": [-0.08, 0, 0]}]},
                       mat("#fff6c8"), position=body([0, 0.33, 0.6]), shadows=False),
                   obj("Belly", {"shape": "roundedBox", "size": [0.36, 0.14, 0.5], "radius": 0.06},
                       mat("#202020"), position=body([0, -0.2, 0.0]))],
        "tank": {"at": [0, 0.4, 0.1], "color": "#d8b020",
                 "mesh": {"shape": "roundedBox", "size": [0.36, 0.2, 0.4], "radius": 0.09, "rotation": [-8, 0, 0]}},
        "seat": {"at": [0, 0.37, -0.3],
                 "mesh": {"shape": "roundedBox", "size": [0.26, 0.08, 0.36], "radius": 0.035}},
        "seat_z": [-0.5, 0.35], "tail_z": -0.62,
        "tail": {"at": [0, 0.39, -0.6], "light": [0, 0.03, -0.21], "color": "#d8b020",
                 "mesh": {"shape": "roundedBox", "size": [0.26, 0.11, 0.44], "radius": 0.05, "rotation": [-10, 0, 0]}},
        "engine": {"at": [0, -0.02, 0.06], "parts": engine_parts(0.32, 0.3, 0.42), "color": "#262626"},
        "exhaust": {"pipe_r": 0.03,
                    "pipes": [([0.06, -0.05, 0.3], [0.1, -0.27, 0.1]), ([0.1, -0.27, 0.1], [0.14, -0.24, -0.2])],
                    "silencer": {"shape": "lathe", "profile": [[0, -0.2], [0.07, -0.19], [0.075, 0.0], [0.062, 0.2], [0, 0.21]],
                                 "rotation": [-75, 0, 0], "center": [0.17, -0.14, -0.42], "segments": 16},
                    "color": "#8c8c9a"},
        "tyres": (0.058, 0.085), "rims": "cast3", "rim_color": "#d4a020",
        "rider": {"hip": [0, 0.43, -0.26], "pitch": 46, "peg": [0.17, -0.05, -0.22], "head_pitch": -32},
        "suit_trim": "#151515", "helmet": "#7a2ad0",
    }
    for n, b in bikes.items():
        path = os.path.join(OUT, "bike%d.json" % n)
        b["physics"] = physics_of(path)
        d = lean_tree(build(n, b))
        with open(path, "w") as f:
            json.dump(d, f, indent=1)
            f.write("\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
