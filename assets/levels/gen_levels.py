#!/usr/bin/env python3
"""Writes the waypoint-loop scenes Level_1 .. Level_4 (assets/scenes/Level_N.json).

    python3 assets/levels/gen_levels.py            # writes the four scenes
    python3 assets/levels/gen_levels.py --check    # only checks them (and the
                                                   # route against the tracker's rules)
    python3 assets/levels/gen_levels.py --plot DIR # also draws each loop from above (PNG)
    python3 assets/levels/gen_levels.py --out DIR  # writes the scenes elsewhere

Each loop is a list of sections (straights and arcs, some rising or falling)
laid out from the start line. Two of a loop's straights are left free: their
lengths are solved so that the loop closes on itself. The waypoints are spread
over the sections (a section may ask for its own number of them), so that the
bends fall after the stretches on which the tracker shows its turn signs; the
route is then ridden along its centre line by a model of the tracker's rules,
and the script fails when a correct ride would ever raise the wrong-way
warning or miss a lap.

The scene holds: the theme's look (sky, sun, fog, props round the road), a
grass ground, the road (tagged "road") in chunks of boxes, stone patches
("stones") and verges, safety rails with their contact volumes, the
waypoints, the start/finish line, the bike, the start cameras and the
player's camera, the HUD and a few decorations. Nothing here needs extra
packages.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
SCENES = os.path.join(ASSETS, "scenes")

# The tracker's fixed sign stretches (waypoint indices; the same in every scene).
SIGNS = {
    "right_turn_45": [(12, 21), (68, 71)],
    "left_turn_45": [(33, 34), (54, 55), (62, 63), (161, 162)],
    "right_turn_90": [(41, 44), (47, 51), (82, 88), (158, 159)],
    "left_turn_90": [(28, 30), (75, 76), (135, 137), (141, 143), (168, 177)],
    "right_turn_180": [(101, 107), (147, 153), (189, 200)],
    "left_turn_180": [(113, 116)],
}
# A reached waypoint counts towards the lap only above this index, per scene.
COUNTS_ABOVE = {"Level_1": 7, "Level_2": 7, "Level_3": 10, "Level_4": 8}

ROAD_TOP = 0.1     # the road's surface above a section's height
ROAD_DEPTH = 0.6   # thickness of a flat road box
WAYPOINT_UP = 1.0  # waypoints float this far above the road


# ---------------------------------------------------------------------------
# Geometry: a heading h in degrees; forward = (sin h, 0, cos h). The world is
# right-handed with y up, so a rider facing +z has +x on the left: a right
# turn makes the heading smaller.

def fwd(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right_of(h):
    f = fwd(h)
    return (-f[1], f[0])


class Section:
    """A straight (`turn` 0) or an arc of `turn` degrees (> 0 right, < 0 left)
    of radius `radius`; the road rises by `rise` metres over it (smoothly, in a
    cosine ease, unless `linear`). `count` waypoints, or None for a share of
    the rest by length. `free` straights get their length from the closure."""

    def __init__(self, length=0.0, turn=0.0, radius=0.0, count=None, rise=0.0, free=False, name=""):
        self.length = length
        self.turn = turn
        self.radius = radius
        self.count = count
        self.rise = rise
        self.free = free
        self.name = name
        if turn:
            self.length = abs(math.radians(turn)) * radius


def S(length, **kw):
    return Section(length=length, **kw)


def R(turn, radius, **kw):
    return Section(turn=turn, radius=radius, **kw)


def L(turn, radius, **kw):
    return Section(turn=-turn, radius=radius, **kw)


def walk(sections, h0=0.0):
    """Start point, heading, height of each section, and the end of the loop."""
    x = z = y = 0.0
    h = h0
    out = []
    for s in sections:
        out.append((x, z, y, h))
        if s.turn == 0:
            f = fwd(h)
            x += f[0] * s.length
            z += f[1] * s.length
        else:
            # Centre of the arc lies to the right (right turn) or left.
            side = 1.0 if s.turn > 0 else -1.0
            rv = right_of(h)
            cx, cz = x + rv[0] * s.radius * side, z + rv[1] * s.radius * side
            h2 = h - s.turn
            rv2 = right_of(h2)
            x, z = cx - rv2[0] * s.radius * side, cz - rv2[1] * s.radius * side
            h = h2
        y += s.rise
    return out, (x, z, y, h)


def close_loop(sections, h0=0.0):
    """Solves the lengths of the two free straights so the loop ends where it began."""
    free = [s for s in sections if s.free]
    if not free:
        return
    if len(free) != 2:
        raise SystemExit("a loop needs exactly two free straights")
    for s in free:
        s.length = 0.0
    _, end = walk(sections, h0)
    starts, _ = walk(sections, h0)
    d = []
    for s, st in zip(sections, starts):
        if s.free:
            d.append(fwd(st[3]))
    (a, b), (c, e) = d
    det = a * e - b * c
    if abs(det) < 1e-6:
        raise SystemExit("the free straights of a loop must not be parallel")
    rx, rz = -end[0], -end[1]
    l1 = (rx * e - rz * c) / det
    l2 = (a * rz - b * rx) / det
    if l1 < 5 or l2 < 5:
        raise SystemExit("a loop does not close with free straights of %.1f and %.1f m" % (l1, l2))
    free[0].length, free[1].length = l1, l2


def point_at(sections, starts, i, t):
    """Point (x, y, z) and heading at fraction t of section i."""
    s = sections[i]
    x, z, y, h = starts[i]
    ease = t if getattr(s, "linear", False) else 0.5 - 0.5 * math.cos(math.pi * t)
    yy = y + s.rise * ease
    if s.turn == 0:
        f = fwd(h)
        return (x + f[0] * s.length * t, yy, z + f[1] * s.length * t), h
    side = 1.0 if s.turn > 0 else -1.0
    rv = right_of(h)
    cx, cz = x + rv[0] * s.radius * side, z + rv[1] * s.radius * side
    h2 = h - s.turn * t
    rv2 = right_of(h2)
    return (cx - rv2[0] * s.radius * side, yy, cz - rv2[1] * s.radius * side), h2


def centre_line(sections, starts, step=2.0):
    """Dense samples (point, heading, section index, distance)."""
    pts = []
    dist = 0.0
    for i, s in enumerate(sections):
        n = max(1, int(math.ceil(s.length / step)))
        for k in range(n):
            p, h = point_at(sections, starts, i, k / n)
            pts.append((p, h, i, dist + s.length * k / n))
        dist += s.length
    return pts, dist


def place_waypoints(sections, starts, total):
    """Waypoint (point, heading, section) list: sections with a count get it,
    the rest share what is left by their length."""
    fixed = sum(s.count for s in sections if s.count)
    rest_len = sum(s.length for s in sections if not s.count)
    left = total - fixed
    counts = []
    acc = 0.0
    given = 0
    for s in sections:
        if s.count:
            counts.append(s.count)
        else:
            acc += s.length / rest_len * left
            c = int(round(acc)) - given
            given += c
            counts.append(c)
    wps = []
    for i, (s, c) in enumerate(zip(sections, counts)):
        for k in range(c):
            p, h = point_at(sections, starts, i, k / c)
            wps.append((p, h, i))
    return wps, counts


# ---------------------------------------------------------------------------
# The tracker's rules, ridden along the centre line: reach within the
# threshold heading the route's way, step back when facing against a near
# waypoint. A correct ride must never step back and must count each lap at
# the line.

def angle_between(h1, h2):
    d = abs((h1 - h2 + 180.0) % 360.0 - 180.0)
    return d


def ride_check(name, wps, line, laps=2, lateral=0.0):
    """Rides the centre line (shifted `lateral` metres right) `laps` times past
    the line, sampling every metre; returns a list of problems."""
    n = len(wps)
    problems = []
    current = 1
    covered = 0
    lap = 0
    done = 0
    to_cover = int(n / 100.0 * 90.0)
    path = line["path"]
    for lap_i in range(laps + 1):
        for idx, (p, h, _, dist) in enumerate(path):
            rv = right_of(h)
            bx, bz = p[0] + rv[0] * lateral, p[2] + rv[1] * lateral
            by = p[1] + WAYPOINT_UP
            for _ in range(3):  # a frame reaches at most one waypoint; several frames per metre
                wp = wps[current]
                threshold = 150 if 69 <= current <= 92 else 35
                d = math.dist((bx, by, bz), wp[0])
                a = angle_between(h, wp[1])
                if d < threshold:
                    if a < 89:
                        if current > COUNTS_ABOVE[name]:
                            covered = current + n * (lap - 1)
                        current = (current + 1) % n
                elif a > 90:
                    if d >= 2 * threshold:
                        pass  # a search for the nearest waypoint; the centre line never needs one
                    else:
                        problems.append("%s: a step back at waypoint %d (%.0f m along, %.0f deg off)" %
                                        (name, current, dist, a))
                        current = (current - 1) % n
            if idx == line["index"]:
                if lap == 0:
                    lap = 1
                elif covered > to_cover + n * (lap - 1):
                    done += 1
                    lap += 1
                elif lap_i > 0:
                    problems.append("%s: lap %d not counted at the line (covered %d)" % (name, lap, covered))
        if lap_i == 0 and lap != 1:
            problems.append("%s: the race does not start at the line" % name)
    if done < laps:
        problems.append("%s: %d of %d laps counted" % (name, done, laps))
    return problems[:5]


# ---------------------------------------------------------------------------
# Scene pieces.

def rnd(v, k=3):
    if isinstance(v, (list, tuple)):
        return [rnd(x, k) for x in v]
    r = round(v, k)
    return 0 if r == 0 else r


def obj(name, position=None, rotation=None, components=None, children=None, tag=None, active=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = rnd(position)
    if rotation is not None:
        o["rotation"] = rnd(rotation, 2)
    if scale is not None:
        o["scale"] = rnd(scale)
    components = [c for c in (components or []) if c]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(t, fields=None, enabled=None):
    c = {"type": t}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def box_part(centre, size, rotation):
    return {"shape": "box", "size": rnd(size), "center": rnd(centre), "rotation": rnd(rotation, 2)}


def mat(color, texture=None, scale=None, emission=None, unlit=None):
    m = {"color": color}
    if texture:
        m["mainTexture"] = texture
    if scale:
        m["mainTextureScale"] = rnd(scale, 4)
    if emission is not None:
        m["floats"] = {"_Emission": emission}
    if unlit:
        m["unlit"] = True
    return m


def solid(name, parts, material, tag=None, collide=True, shadows=True):
    """One object drawing (and colliding with) a group of boxes given in world space."""
    shape = {"shape": "group", "parts": parts}
    comps = [comp("MeshRenderer", {"mesh": shape, "material": material, "castShadows": shadows})]
    if collide:
        comps.append(comp("MeshCollider", {"mesh": shape, "mergeStatic": True}))
    return obj(name, components=comps, tag=tag)


def yaw_pitch(eye, at):
    dx, dy, dz = at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]
    flat = math.hypot(dx, dz)
    return [math.degrees(math.atan2(-dy, flat)), math.degrees(math.atan2(dx, dz)), 0]


# ---------------------------------------------------------------------------
# UI helpers (a 1280x720 reference canvas; panels anchored to its sides and
# corners, so a 4:3 window widens nothing and loses nothing).

def rect(anchor, pos, size, pivot=None, anchor_max=None):
    f = {"anchorMin": anchor, "anchorMax": anchor_max or anchor, "anchoredPosition": pos, "sizeDelta": size}
    f["pivot"] = pivot or anchor
    return comp("RectTransform", f)


def fill():
    return comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})


def label(name, text, size, anchor=(0.5, 0.5), pos=(0, 0), box=(200, 50), color=None, align=None, extra=None):
    f = {"text": text, "fontSize": size}
    if color:
        f["color"] = color
    if align:
        f["alignment"] = align
    comps = [rect(list(anchor), list(pos), list(box)), comp("Text", f)]
    if extra:
        comps += extra
    return obj(name, components=comps)


def panel(name, anchor, pos, size, color, children=None, sprite=None, extra=None, active=None, pivot=None):
    f = {"color": color}
    if sprite:
        f["sprite"] = sprite
    comps = [rect(list(anchor), list(pos), list(size), pivot=pivot), comp("Image", f)]
    if extra:
        comps += extra
    return obj(name, components=comps, children=children, active=active)


# ---------------------------------------------------------------------------
# One level.

class Level:
    def __init__(self, name, title, theme, sections, width, waypoints=210, rails="none", counts_note=""):
        self.name = name
        self.title = title
        self.theme = theme
        self.sections = sections
        self.width = width
        self.n = waypoints
        self.rails = rails  # "none", "raised" (where the road is up), "all"
        self.stones = []    # (section index, side +1 right / -1 left, from, to fraction, width)
        self.grass_verges = True
        self.boost = None   # (section index, fraction)
        self.props = []
        self.hazards = []   # (section index, fraction, side, offset)
        self.bridge_deck = None  # section index of a deck that stands on pillars
        self.hills = []     # (x, z, radius x, height, radius z) grassy mounds off the road

    def build(self):
        close_loop(self.sections)
        self.starts, end = walk(self.sections)
        turn = end[3] % 360.0
        if abs(end[0]) > 0.05 or abs(end[1]) > 0.05 or min(turn, 360.0 - turn) > 0.01:
            raise SystemExit("%s does not close: ends at %s" % (self.name, end))
        if abs(end[2]) > 1e-6:
            raise SystemExit("%s does not come back to its start height" % self.name)
        self.path, self.length = centre_line(self.sections, self.starts, 1.0)
        self.wps, self.counts = place_waypoints(self.sections, self.starts, self.n)
        self.line_index = 0  # the line stands at waypoint 0, the start of the first section

    # -- checks -----------------------------------------------------------
    def check(self):
        problems = []
        for k in range(len(self.wps)):
            a, b = self.wps[k][0], self.wps[(k + 1) % len(self.wps)][0]
            gap = math.dist(a, b)
            if gap < 2.5:
                problems.append("%s: waypoints %d and %d only %.1f m apart" % (self.name, k, k + 1, gap))
            if gap > 34:
                problems.append("%s: waypoints %d and %d %.1f m apart" % (self.name, k, k + 1, gap))
        problems += self.clearance_problems()
        problems += self.hill_problems()
        line = {"path": self.path, "index": 0}
        for lateral in (0.0, -self.width * 0.3, self.width * 0.3):
            problems += ride_check(self.name, self.wps, line, lateral=lateral)
        return problems

    def clearance_problems(self):
        """Parts of the loop that are far apart along it must be far apart on
        the ground too (or one above the other, as on a bridge)."""
        pts = self.path[::8]
        n = len(pts)
        gap_m = self.width + 16.0
        for i in range(n):
            for j in range(i + 1, n):
                along = min(pts[j][3] - pts[i][3], self.length - (pts[j][3] - pts[i][3]))
                if along < 80:
                    continue
                a, b = pts[i][0], pts[j][0]
                if abs(a[1] - b[1]) > 4.0:
                    continue
                if math.hypot(a[0] - b[0], a[2] - b[2]) < gap_m:
                    return ["%s: the road passes within %.0f m of itself %.0f m and %.0f m along" %
                            (self.name, math.hypot(a[0] - b[0], a[2] - b[2]), pts[i][3], pts[j][3])]
        return []

    def sign_table(self):
        """For each sign stretch: the first bend (of 20 degrees or more) that
        starts within 150 m after the stretch's last waypoint, signed (+ right)."""
        rows = []
        sec_start = []
        acc = 0.0
        for s in self.sections:
            sec_start.append(acc)
            acc += s.length
        for sign, stretches in SIGNS.items():
            want = 1 if sign.startswith("right") else -1
            size = int(sign.rsplit("_", 1)[1])
            for lo, hi in stretches:
                if hi >= len(self.wps):
                    rows.append((sign, lo, hi, None, "no such waypoints"))
                    continue
                at = self.wp_distance(hi)
                turn = 0.0
                for k in range(len(self.sections) * 2):
                    i = k % len(self.sections)
                    start = sec_start[i] + (self.length if k >= len(self.sections) else 0.0)
                    s = self.sections[i]
                    if start + s.length < at or abs(s.turn) < 20:
                        continue
                    if start > at + 150:
                        break
                    turn = s.turn
                    break
                ok = turn * want >= 0.4 * size
                rows.append((sign, lo, hi, turn, "matches" if ok else "differs"))
        return rows

    def wp_distance(self, k):
        p = self.wps[k][0]
        best, bd = 0.0, 1e9
        for q, _, _, d in self.path:
            dd = (q[0] - p[0]) ** 2 + (q[2] - p[2]) ** 2
            if dd < bd:
                bd, best = dd, d
        return best

    def turn_between(self, d0, d1):
        """Signed heading change (+ right) between two distances along the loop."""
        total = 0.0
        prev = None
        for q, h, _, d in self.path + [(p, hh, i, dd + self.length) for p, hh, i, dd in self.path]:
            if d < d0 or d > d1:
                continue
            if prev is not None:
                total += -((h - prev + 180.0) % 360.0 - 180.0)
            prev = h
        return total

    # -- scene ------------------------------------------------------------
    def scene(self, stubs):
        self.stubs = stubs
        objects = []
        objects.append(music_object())
        objects.append(obj("Sun", position=[0, 50, 0], rotation=[50, 35, 0],
                           components=[comp("Light", {"intensity": 1.0, "ambient": 0.45})]))
        objects.append(self.look())
        objects.append(self.ground())
        objects.append(self.track())
        objects.append(self.waypoint_object())
        objects.append(self.start_line())
        objects += self.turn_warnings()
        objects += self.decor()
        objects.append(self.player())
        objects += self.cameras()
        objects.append(self.hud())
        return {"name": self.name, "comment": "Written by assets/levels/gen_levels.py: " + self.title,
                "objects": objects}

    def road_y(self, i, t):
        s = self.sections[i]
        y = self.starts[i][2]
        return y + s.rise * (0.5 - 0.5 * math.cos(math.pi * t))

    def strips(self, offset_from, offset_to, step=6.0, only=None, y_top=None, thickness=None, solid_below=False):
        """Boxes along the loop between two lateral offsets (metres right of
        the centre line), chunked by sections: yields (section, parts)."""
        for i, s in enumerate(self.sections):
            if only is not None and not only(i, s):
                continue
            n = max(1, int(math.ceil(s.length / step)))
            parts = []
            for k in range(n):
                t0, t1 = k / n, (k + 1) / n
                p0, h0 = point_at(self.sections, self.starts, i, t0)
                p1, h1 = point_at(self.sections, self.starts, i, t1)
                mid_off = (offset_from + offset_to) * 0.5
                w = abs(offset_to - offset_from)
                r0, r1 = right_of(h0), right_of(h1)
                a = (p0[0] + r0[0] * mid_off, p0[1], p0[2] + r0[1] * mid_off)
                b = (p1[0] + r1[0] * mid_off, p1[1], p1[2] + r1[1] * mid_off)
                dx, dz = b[0] - a[0], b[2] - a[2]
                flat = math.hypot(dx, dz)
                if flat < 1e-3:
                    continue
                dy = b[1] - a[1]
                seg = math.hypot(flat, dy)
                dh = abs((h1 - h0 + 180) % 360 - 180)
                overlap = w * math.tan(math.radians(dh) * 0.5) + 0.15
                yaw = math.degrees(math.atan2(dx, dz))
                pitch = math.degrees(math.atan2(-dy, flat))
                top = (a[1] + b[1]) * 0.5 + (ROAD_TOP if y_top is None else y_top)
                if solid_below:
                    height = max(ROAD_DEPTH, top + 0.5)
                else:
                    height = thickness or ROAD_DEPTH
                centre = ((a[0] + b[0]) * 0.5, top - height * 0.5, (a[2] + b[2]) * 0.5)
                parts.append(box_part(centre, (w, height, seg + overlap), (pitch, yaw, 0)))
            if parts:
                yield i, parts

    def raised(self, i):
        s = self.sections[i]
        return self.starts[i][2] > 0.5 or self.starts[i][2] + s.rise > 0.5

    def track(self):
        th = THEMES[self.theme]
        kids = []
        hw = self.width * 0.5
        road_mat = mat(th["road"], "textures/asphalt.png", [1.0 / self.width, 1.0 / self.width])
        deck = self.bridge_deck
        for i, parts in self.strips(-hw, hw, solid_below=False, only=lambda i, s: i != deck and not self.raised(i)):
            kids.append(solid("Road_%02d" % i, parts, road_mat, tag="road", shadows=False))
        # Ramps stand on embankments; the deck on pillars.
        for i, parts in self.strips(-hw, hw, solid_below=True, only=lambda i, s: i != deck and self.raised(i)):
            kids.append(solid("Ramp_%02d" % i, parts, road_mat, tag="road"))
        if deck is not None:
            for i, parts in self.strips(-hw, hw, thickness=1.2, only=lambda i, s: i == deck):
                kids.append(solid("Deck_%02d" % i, parts, road_mat, tag="road"))
            s = self.sections[deck]
            pillars = []
            for t in (0.12, 0.5, 0.88):
                p, h = point_at(self.sections, self.starts, deck, t)
                for side in (-1, 1):
                    rv = right_of(h)
                    x, z = p[0] + rv[0] * side * (hw - 1.2), p[2] + rv[1] * side * (hw - 1.2)
                    if abs(t - 0.5) < 0.1:
                        continue  # the middle is over the lower road
                    pillars.append(box_part((x, p[1] * 0.5 - 0.3, z), (1.6, p[1], 1.6), (0, h, 0)))
            kids.append(solid("Pillars", pillars, mat(th["rail"], "textures/concrete.png", [0.5, 0.5]), tag="road"))
        # Verges: a kerb line each side, drawn only.
        if self.grass_verges:
            for side in (-1, 1):
                a, b = (hw, hw + 0.8) if side > 0 else (-hw - 0.8, -hw)
                for i, parts in self.strips(a, b, y_top=ROAD_TOP + 0.01, thickness=0.3,
                                            only=lambda i, s: not self.raised(i) and i != deck):
                    kids.append(solid("Kerb_%02d_%s" % (i, "R" if side > 0 else "L"), parts,
                                      mat("#e8e8e8", "textures/hazard.png", [0.25, 0.25]), tag="road",
                                      collide=False, shadows=False))
        # Stone patches beside the road.
        for k, (i, side, f0, f1, w) in enumerate(self.stones):
            a, b = (hw + 0.8, hw + 0.8 + w) if side > 0 else (-hw - 0.8 - w, -hw - 0.8)
            parts = []
            for _, ps in self.strips(a, b, y_top=0.05, thickness=0.4, only=lambda j, s: j == i):
                n = len(ps)
                parts += ps[int(n * f0):max(int(n * f0) + 1, int(math.ceil(n * f1)))]
            kids.append(solid("Stones_%d" % k, parts, mat("#a8a096", "textures/rock.png", [0.2, 0.2]),
                              tag="stones", shadows=False))
        kids += self.rail_objects()
        kids += self.hazard_objects()
        kids += self.hill_objects()
        return obj("Track", children=kids)

    def rail_objects(self):
        if self.rails == "none":
            return []
        th = THEMES[self.theme]
        hw = self.width * 0.5
        out = []
        pick = (lambda i, s: self.raised(i) or i == self.bridge_deck) if self.rails == "raised" else None
        rail_mat = mat(th["rail"], "textures/metal.png", [0.5, 0.5])
        for side in (-1, 1):
            a, b = (hw + 0.1, hw + 0.7) if side > 0 else (-hw - 0.7, -hw - 0.1)
            parts = []
            for i, ps in self.strips(a, b, y_top=ROAD_TOP + 1.1, thickness=1.2, only=pick, step=6.0):
                parts += ps
            if parts:
                out.append(solid("Rail_%s" % ("R" if side > 0 else "L"), parts, rail_mat, tag="rail"))
        # The contact volumes: a strip just inside each rail. Riding into one
        # scrapes; leaving the last one frees the bike again.
        zones = []
        k = 0
        for side in (-1, 1):
            a, b = (hw - 1.4, hw + 0.4) if side > 0 else (-hw - 0.4, -hw + 1.4)
            for i, ps in self.strips(a, b, y_top=ROAD_TOP + 2.5, thickness=3.0, only=pick, step=8.0):
                for p in ps:
                    zones.append(obj("Scrape_%03d" % k, position=p["center"], rotation=p["rotation"], components=[
                        comp("BoxCollider", {"isTrigger": True, "size": p["size"]}),
                        comp("RaceTrigger", {"group": "rails",
                                             "onEnter": [{"target": "/Player", "call": "player_movement.colliding_with_safety_guard"}],
                                             "onLeave": [{"target": "/Player", "call": "player_movement.no_more_colliding_with_safety_guard"}]}),
                    ]))
                    k += 1
        out.append(obj("RailZones", children=zones))
        return out

    def hazard_objects(self):
        """Boulders off the road: a hard knock at speed ends the ride, a slow one slows the bike."""
        out = []
        for k, (i, t, side, off) in enumerate(self.hazards):
            p, h = point_at(self.sections, self.starts, i, t)
            rv = right_of(h)
            x, z = p[0] + rv[0] * side * off, p[2] + rv[1] * side * off
            out.append(obj("Boulder_%d" % k, position=[x, 1.0, z], rotation=[0, (k * 47) % 360, 0], components=[
                comp("MeshRenderer", {"mesh": {"shape": "ellipsoid", "radii": [1.8, 1.3, 1.5], "segments": 10},
                                      "material": mat("#8a8478", "textures/rock.png", [0.5, 0.5])}),
                comp("BoxCollider", {"isTrigger": True, "size": [4.2, 3, 3.6]}),
                comp("RaceObstacle", {"slowDown": 20, "waypoints": "Waypoints"}),
            ]))
        return out

    def waypoint_object(self):
        kids = []
        for k, (p, h, _) in enumerate(self.wps):
            kids.append(obj("WP_%03d" % k, position=[p[0], p[1] + ROAD_TOP + WAYPOINT_UP, p[2]], rotation=[0, h, 0]))
        return obj("Waypoints", children=kids)

    def start_line(self):
        p, h = point_at(self.sections, self.starts, 0, 0.0)
        w = self.width
        line = obj("LapLine", position=[p[0], p[1] + 2.0, p[2]], rotation=[0, h, 0], components=[
            comp("BoxCollider", {"isTrigger": True, "size": [w + 2, 4, 2]}),
            self.stub("LapLine", {"rider": "Player", "clock": "Canvas/HUD/Clock",
                                  "totalLapsText": "Canvas/HUD/Lap/Total", "finishPanel": "Canvas/Finish",
                                  "finishTime": "Canvas/Finish/Time", "bestLap": "Canvas/Finish/Best"}),
        ], children=[
            obj("Chequer", position=[0, ROAD_TOP - 2.0 + 0.012, 0], components=[
                comp("MeshRenderer", {"mesh": {"shape": "box", "size": [w, 0.02, 3]},
                                      "material": mat("#ffffff", "textures/finish.png", [0.25, 0.5]),
                                      "castShadows": False})]),
        ])
        return line

    def turn_warnings(self):
        """Volumes before the sharper bends that put the bend's picture on the turn guider."""
        kids = []
        k = 0
        for i, s in enumerate(self.sections):
            if "TurnIndicators" in self.stubs:
                break
            if abs(s.turn) < 30:
                continue
            nxt = self.sections[(i + 1) % len(self.sections)]
            zig = nxt.turn and (nxt.turn > 0) != (s.turn > 0) and abs(nxt.turn) >= 30
            side = "Right" if s.turn > 0 else "left"
            a = abs(s.turn)
            if zig:
                op = "showzigzag"
            elif a >= 150:
                op = "show%sUturn" % side
            elif a >= 70:
                op = "show%s90" % side
            else:
                op = "show%s45" % side
            # 60 m before the bend, on the section before it.
            prev = (i - 1) % len(self.sections)
            ps = self.sections[prev]
            t = max(0.0, 1.0 - 60.0 / max(ps.length, 1.0))
            p, h = point_at(self.sections, self.starts, prev, t)
            kids.append(obj("Warn_%02d" % k, position=[p[0], p[1] + 2.0, p[2]], rotation=[0, h, 0], components=[
                comp("BoxCollider", {"isTrigger": True, "size": [self.width, 4, 2]}),
                comp("RaceTrigger", {"onEnter": [{"target": "/Canvas/HUD", "call": "TurnIndicators." + op}]}),
            ]))
            k += 1
        return [obj("TurnWarnings", children=kids)]

    def stub(self, t, fields):
        """A component of a type that may not be built yet (left out with --stubs)."""
        if t in self.stubs:
            return None
        return comp(t, fields)

    def look(self):
        """The theme's sky, sun and fog, and its props round the loop: the
        dresser reads the occupied ground from the hidden boxes below it."""
        kids = []
        hw = self.width * 0.5 + 14
        for i, parts in self.strips(-hw, hw, step=20.0):
            for j, p in enumerate(parts):
                kids.append(obj("Lane_%02d_%02d" % (i, j), active=False,
                                components=[comp("MeshRenderer", {"mesh": {"shape": "box", "size": p["size"]}})],
                                position=p["center"], rotation=p["rotation"]))
        for k, (x, z, r) in enumerate(self.keep_clear()):
            kids.append(obj("Clear_%d" % k, active=False, position=[x, 0, z],
                            components=[comp("MeshRenderer", {"mesh": {"shape": "box", "size": [2 * r, 1, 2 * r]}})]))
        p, h = point_at(self.sections, self.starts, 0, 0.0)
        kids.append(obj("Finish", active=False, position=[p[0], p[1] + 2.0, p[2]], rotation=[0, h, 0],
                        components=[comp("BoxCollider", {"isTrigger": True, "size": [self.width, 4, 2]})]))
        return obj("Look", components=[comp("ThemeDresser", {"theme": self.theme})], children=kids)

    def keep_clear(self):
        return [(x, z, max(rx, rz)) for x, z, rx, _, rz in self.hills]

    def hill_objects(self):
        th = THEMES[self.theme]
        out = []
        for k, (x, z, rx, hgt, rz) in enumerate(self.hills):
            shape = {"shape": "ellipsoid", "radii": [rx, hgt, rz], "segments": 28}
            out.append(obj("Hill_%d" % k, tag="grass", position=[x, -hgt * 0.15, z], components=[
                comp("MeshRenderer", {"mesh": shape, "material": mat(th["ground"], th["groundTexture"], [0.08, 0.08]),
                                      "castShadows": False}),
                comp("MeshCollider", {"mesh": shape, "mergeStatic": True})]))
        return out

    def hill_problems(self):
        for x, z, rx, _, rz in self.hills:
            for p, _, _, d in self.path[::4]:
                # Distance outside the ellipse, roughly: scale to a unit circle.
                u, v = (p[0] - x) / rx, (p[2] - z) / rz
                r = math.hypot(u, v)
                if r < 1.0 + (self.width * 0.5 + 12.0) / min(rx, rz):
                    return ["%s: a hill at (%.0f, %.0f) comes within reach of the road %.0f m along" % (self.name, x, z, d)]
        return []

    def ground(self):
        th = THEMES[self.theme]
        xs = [p[0] for p, _, _, _ in self.path]
        zs = [p[2] for p, _, _, _ in self.path]
        cx, cz = (min(xs) + max(xs)) * 0.5, (min(zs) + max(zs)) * 0.5
        size = 2400
        return obj("Ground", tag="grass", position=[cx, -0.5, cz], components=[
            comp("MeshRenderer", {"mesh": {"shape": "box", "size": [size, 1, size]},
                                  "material": mat(th["ground"], th["groundTexture"], [0.1, 0.1]),
                                  "castShadows": False}),
            comp("BoxCollider", {"size": [size, 1, size], "mergeStatic": True}),
        ])

    def decor(self):
        out = []
        th = THEMES[self.theme]
        if self.boost is not None:
            i, t = self.boost
            p, h = point_at(self.sections, self.starts, i, t)
            out.append(obj("BoostStrip", position=[p[0], p[1] + ROAD_TOP + 0.015, p[2]], rotation=[0, h, 0],
                           components=[comp("MeshRenderer", {"mesh": {"shape": "box", "size": [5, 0.02, 24]},
                                                             "material": mat("#ffb020", "arrows", [0.2, 0.125], emission=0.6),
                                                             "castShadows": False}),
                                       self.stub("MoveBoxArrow", {"speed": -1.2})],
                           children=[obj("Boost", position=[0, 1.5, 0], components=[
                               comp("BoxCollider", {"isTrigger": True, "size": [5, 3, 24]}),
                               comp("RaceTrigger", {"onEnter": [{"target": "/Player", "call":
                                                                 "player_movement.set_speed_as_being_hit_by_opponent",
                                                                 "arg": 12}]})])]))
        # A windmill whose blades turn, and balloons that sway over the start.
        p, h = point_at(self.sections, self.starts, 0, 0.0)
        rv = right_of(h)
        f = fwd(h)
        off = self.width * 0.5 + 26
        mx, mz = p[0] - rv[0] * off + f[0] * 30, p[2] - rv[1] * off + f[1] * 30
        out.append(obj("Windmill", position=[mx, 0, mz], rotation=[0, h + 90, 0], components=[
            comp("MeshRenderer", {"mesh": {"shape": "cylinder", "radius": 1.1, "height": 16, "center": [0, 8, 0]},
                                  "material": mat("#e8e0d0", "textures/concrete.png", [0.5, 0.5])})],
            children=[obj("Blades", position=[0, 15.5, 1.4], components=[
                comp("MeshRenderer", {"mesh": {"shape": "group", "parts": [
                    {"shape": "box", "size": [0.9, 7, 0.2], "center": [0, 3.6, 0]},
                    {"shape": "box", "size": [0.9, 7, 0.2], "center": [0, 3.6, 0], "rotation": [0, 0, 120]},
                    {"shape": "box", "size": [0.9, 7, 0.2], "center": [0, 3.6, 0], "rotation": [0, 0, 240]},
                    {"shape": "cylinder", "radius": 0.6, "height": 0.6, "rotation": [90, 0, 0]}]},
                    "material": mat("#f4f4f4")}),
                self.stub("RotateObject", {"Zaxis": True, "IsInUpdate": True, "speed": 45})])]))
        balloons = []
        colours = ["#ff4040", "#ffd020", "#40a0ff", "#50d060"]
        for k in range(4):
            side = -1 if k % 2 == 0 else 1
            bx = side * (self.width * 0.5 + 3 + k)
            balloons.append(obj("Balloon_%d" % k, position=[bx, 9 + k * 1.3, 4 + k * 2],
                                components=[comp("MeshRenderer", {"mesh": {"shape": "ellipsoid", "radii": [1.1, 1.35, 1.1]},
                                                                  "material": mat(colours[k], emission=0.15)}),
                                            self.stub("MoveBalloons", {"MoveOnX": True, "Min": bx - 1.5, "Max": bx + 1.5,
                                                                      "Speed": 0.8 + 0.2 * k})]))
        out.append(obj("Balloons", position=[p[0], p[1], p[2]], rotation=[0, h, 0], children=balloons))
        # A spinning sign above the line.
        out.append(obj("StartSign", position=[p[0], p[1] + 11, p[2]], rotation=[0, h, 0], components=[
            comp("MeshRenderer", {"mesh": {"shape": "box", "size": [4, 1.6, 0.3]},
                                  "material": mat("#ffffff", "textures/finish.png", [0.5, 0.5], emission=0.3)}),
            self.stub("RotateObject", {"Yaxis": True, "IsInUpdate": True, "speed": 60})]))
        return out

    def player(self):
        p, h = point_at(self.sections, self.starts, 0, 0.0)
        f = fwd(h)
        # The bike waits 10 m before the line.
        x, z = p[0] - f[0] * 10, p[2] - f[1] * 10
        y = p[1] + ROAD_TOP + 0.05  # the bike's origin is at its wheels' feet
        tracker = self.stub("distance_between_player_position_and_waypoints", {
            "waypoint_parent": "Waypoints",
            "wrong_way": "Canvas/HUD/WrongWay",
            "cam_handler": "CamSwitch",
            "race_over_obj": "Canvas/Finish",
            "left_turn_45": "Canvas/HUD/Signs/Left45",
            "right_turn_45": "Canvas/HUD/Signs/Right45",
            "left_turn_90": "Canvas/HUD/Signs/Left90",
            "right_turn_90": "Canvas/HUD/Signs/Right90",
            "left_turn_180": "Canvas/HUD/Signs/Left180",
            "right_turn_180": "Canvas/HUD/Signs/Right180",
            "current_lap_text": "Canvas/HUD/Lap/Number",
            "show_turn_indigator": True,
        })
        pm = comp("player_movement", {
            "needle": "Canvas/HUD/Speedo/Needle",
            "breaklightImg": "Canvas/HUD/Speedo/BrakeLamp",
            "AcclightImg": "Canvas/HUD/Speedo/ThrottleLamp",
            "speed": "Canvas/HUD/Speedo/Speed",
            "platform_is_desktop": True,
        })
        # The tag is a world-space canvas: a small row (flag, name, position)
        # on a dark rounded backdrop, floating above the bike and facing the screen.
        def rect(anchor, pivot, pos, size):
            return comp("RectTransform", {"anchorMin": anchor, "anchorMax": anchor, "pivot": pivot,
                                          "anchoredPosition": pos, "sizeDelta": size})
        name_tag = obj("Canvas", position=[0, 2.25, 0], components=[comp("Canvas", {
            "referenceResolution": [200, 40], "worldSpace": True, "pixelsPerUnit": 110,
            "minScale": 0.45, "maxScale": 1.1, "maxDistance": 60})], children=[
            obj("NameTag", components=[c for c in [
                comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}),
                comp("Image", {"sprite": "shape:rounded", "color": [0.08, 0.1, 0.16, 0.78]}),
                self.stub("showHeadInfo", {
                    "myCanvas": "Player/Canvas", "myName": "Player/Canvas/NameTag/Name",
                    "myPos": "Player/Canvas/NameTag/Pos", "myflag": "Player/Canvas/NameTag/Flag"})] if c],
                children=[
                    obj("Flag", components=[rect([0, 0.5], [0, 0.5], [8, 0], [32, 22]),
                                            comp("Image", {"color": [1, 1, 1, 0]})]),  # no flag pictures yet
                    obj("Name", components=[rect([0, 0.5], [0, 0.5], [48, 0], [110, 36]),
                                            comp("Text", {"text": "Player", "fontSize": 22, "alignment": "left"})]),
                    obj("Pos", components=[rect([1, 0.5], [1, 0.5], [-8, 0], [36, 36]),
                                           comp("Text", {"text": "1", "fontSize": 24, "alignment": "right",
                                                         "color": [1, 0.85, 0.25, 1]})]),
                ])])
        comps = [pm] + ([tracker] if tracker else [])
        if "arcade_template" in self.stubs:
            comps = [comp("CharacterController", {"radius": 0.5, "height": 1.8}),
                     comp("Rigidbody", {"isKinematic": True, "useGravity": False})] + comps
            return obj("Player", tag="Player", position=[x, y, z], rotation=[0, h, 0], components=comps,
                       children=[obj("bike", components=[comp("MeshRenderer", {
                           "mesh": {"shape": "box", "size": [0.5, 0.9, 1.9]}, "material": mat("#d03020")})]),
                           name_tag])
        o = {"template": "templates/arcade/bike.json", "name": "Player", "tag": "Player",
             "position": rnd([x, y, z]), "rotation": rnd([0, h, 0], 2), "components": comps,
             "children": [name_tag]}
        return o

    def cameras(self):
        p, h = point_at(self.sections, self.starts, 0, 0.0)
        f = fwd(h)
        rv = right_of(h)
        bike = (p[0] - f[0] * 10, p[1] + 1.2, p[2] - f[1] * 10)

        def at(ahead, right, up):
            return (bike[0] + f[0] * ahead + rv[0] * right, bike[1] + up, bike[2] + f[1] * ahead + rv[1] * right)

        def cam(name, eye, look, active, fov=55):
            return obj(name, tag="MainCamera", active=active, position=eye, rotation=yaw_pitch(eye, look),
                       components=[comp("Camera", {"fieldOfView": fov, "farClip": 900})])

        cams = [
            cam("Cam0", at(0, 0, 60), at(80, 0, 0), False, 60),    # the overview (never shown)
            cam("Cam1", at(7, 9, 2.2), at(0, 0, 0.6), True),        # beside the bike
            cam("Cam2", at(16, -3, 1.6), at(0, 0, 0.8), False),     # in front, low
            cam("Cam3", at(-14, 4, 7), at(30, 0, 0), False, 62),    # behind and above, down the road
        ]
        player = obj("PlayerCamera", tag="MainCamera", active=False, position=at(-7, 0, 3),
                     rotation=[10, h, 0], components=[
                         comp("Camera", {"fieldOfView": 60, "farClip": 900}),
                         comp("PostProcessing", {"vignette": 0.4}),
                         comp("FollowCamera", {"target": "Player", "offset": [0, 2.4, -5.6], "positionDamping": 18,
                                               "rotationDamping": 12, "lookOffset": [0, 1.1, 0],
                                               "topFovSpeed": 90}),
                     ])
        switch = obj("CamSwitch", components=[c for c in [
            self.stub("startCamSetting", {"cam0": "Cam0", "cam1": "Cam1", "cam2": "Cam2", "cam3": "Cam3",
                                          "playerCam": "PlayerCamera"}),
            comp("RaceTimeline", {"times": [0, 1.6, 3.2, 4.8, 4.8], "calls": [
                "startCamSetting.ActiveCam1", "startCamSetting.ActiveCam2", "startCamSetting.ActiveCam3",
                "startCamSetting.ActivePlayerCam",
                {"target": "/Player/Canvas/NameTag", "call": "showHeadInfo.showInfoFtn", "arg": 1}]})
            if "startCamSetting" not in self.stubs else None] if c])
        return cams + [player, switch]

    def hud(self):
        dark = [0.06, 0.08, 0.12, 0.72]
        white = [1, 1, 1, 1]
        lap = panel("Lap", [0, 1], [24, -24], [230, 70], dark, pivot=[0, 1], sprite="shape:rounded", children=[
            label("Caption", "LAP", 30, anchor=(0, 0.5), pos=(62, 0), box=(90, 56), color=[0.75, 0.85, 1, 1],
                  align="right"),
            label("Number", "1", 44, anchor=(0, 0.5), pos=(138, 0), box=(56, 60), color=white),
            label("Total", "/2", 30, anchor=(0, 0.5), pos=(188, -2), box=(64, 56), color=[0.75, 0.85, 1, 1],
                  align="left"),
        ])
        clock = panel("Clock", [0.5, 1], [0, -24], [250, 70], dark, pivot=[0.5, 1], sprite="shape:rounded",
                      extra=[self.stub("RaceClock", {"text": "Canvas/HUD/Clock/Time"})], children=[
            label("Time", "00 : 00", 40, box=(240, 60), color=white),
        ])
        wrong = panel("WrongWay", [0.5, 0.5], [0, 170], [460, 90], [0.85, 0.1, 0.08, 0.88], active=False,
                      sprite="shape:rounded", children=[label("Label", "WRONG WAY", 52, box=(440, 80), color=white)])
        signs = []
        for key, text in (("Left45", "< 45"), ("Right45", "45 >"), ("Left90", "< 90"), ("Right90", "90 >"),
                          ("Left180", "< U-TURN"), ("Right180", "U-TURN >")):
            signs.append(panel(key, [0.5, 0.5], [0, 0], [210, 76], [0.98, 0.78, 0.1, 0.92], active=False,
                               sprite="shape:rounded",
                               extra=[c for c in [self.stub("arrowSound", {})] if c],
                               children=[label("Label", text, 40, box=(200, 70), color=[0.1, 0.08, 0.05, 1])]))
        signs_obj = obj("Signs", components=[rect([1, 1], [-24, -24], [210, 76], pivot=[1, 1])], children=signs)
        guider = panel("TurnGuider", [1, 0.5], [-40, 60], [150, 150], [1, 1, 1, 0.95], active=False, pivot=[1, 0.5],
                       sprite="sprites/turn_right90.png")
        speedo = obj("Speedo", components=[rect([0.5, 0], [0, 16], [260, 150], pivot=[0.5, 0]),
                                           comp("SpeedReadout", {"bike": "Player", "text": "Canvas/HUD/Speedo/Speed"})],
                     children=[
            panel("Dial", [0.5, 0], [0, 0], [240, 140], dark, pivot=[0.5, 0], sprite="shape:rounded"),
            # The needle hangs from its pivot near the dial's middle: at standstill
            # (330 degrees) it points to the lower left, above the readout, and
            # rising speed turns it clockwise over the top toward the right.
            panel("Needle", [0.5, 0], [0, 94], [6, 42], [1, 0.35, 0.1, 1], pivot=[0.5, 1]),
            label("Speed", "0", 34, anchor=(0.5, 0), pos=(0, 32), box=(120, 44), color=white),
            label("Unit", "speed", 18, anchor=(0.5, 0), pos=(0, 10), box=(120, 24), color=[0.7, 0.75, 0.85, 1]),
            panel("BrakeLamp", [0.5, 0], [-92, 96], [34, 34], [1, 0.15, 0.1, 1], active=False, sprite="shape:circle"),
            panel("ThrottleLamp", [0.5, 0], [92, 96], [34, 34], [0.2, 1, 0.3, 1], active=False, sprite="shape:circle"),
        ])

        def pedal(name, anchor, pos, size, text, keys, press, release, extra_press=(), extra_release=()):
            return panel(name, anchor, pos, size, [0.15, 0.2, 0.3, 0.8], pivot=anchor, sprite="shape:rounded",
                         extra=[comp("Button", {"onPress": [press] + list(extra_press),
                                                "onRelease": [release] + list(extra_release)})],
                         children=[label("Label", text, 30, pos=(0, 18), box=(size[0] - 8, 50), color=white),
                                   label("Keys", keys, 22, pos=(0, -30), box=(size[0] - 8, 40),
                                         color=[0.75, 0.8, 0.9, 1])])

        gas_press, gas_release = [], []
        if "accelGlow" not in self.stubs:
            gas_press = [{"target": "/Canvas/HUD/Glow", "call": "accelGlow.glowOn"}]
            gas_release = [{"target": "/Canvas/HUD/Glow", "call": "accelGlow.glowOff"}]
        brake = pedal("Brake", [0, 0], [24, 24], [160, 130], "Brake", "S / Down",
                      "player_movement.apply_break", "player_movement.release_break")
        skid = pedal("Skid", [0, 0], [200, 24], [140, 130], "Skid", "Space",
                     "player_movement.apply_skid_break", "player_movement.release_skid_break")
        gas = pedal("Gas", [1, 0], [-24, 24], [180, 130], "Gas", "W / Up",
                    "player_movement.speed_up_enter", "player_movement.speed_up_exit", gas_press, gas_release)
        steer = label("SteerKeys", "Steer: A / D or Left / Right", 22, anchor=(1, 0), pos=(-24, 164), box=(360, 30),
                      color=[0.85, 0.9, 1, 0.9], align="right")
        steer["components"][0]["fields"]["pivot"] = [1, 0]
        glow_comps = [comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                             "anchoredPosition": [0, 0], "sizeDelta": [0, 14]}),
                      comp("Image", {"color": [1, 0.6, 0.1, 0], "raycastTarget": False}, enabled=False)]
        if "accelGlow" not in self.stubs:
            glow_comps.append(comp("accelGlow", {"accelGlowImg": "Canvas/HUD/Glow"}))
        glow = obj("Glow", components=glow_comps)
        title = label("Title", self.title, 24, anchor=(0, 1), pos=(24, -100), box=(400, 30),
                      color=[0.85, 0.9, 1, 0.85], align="left")
        title["components"][0]["fields"]["pivot"] = [0, 1]
        hud_comps = [fill()]
        if "TurnIndicators" not in self.stubs:
            hud_comps.append(comp("TurnIndicators", {
                "turnGuider": "Canvas/HUD/TurnGuider",
                "left90": "sprites/turn_left90.png", "right90": "sprites/turn_right90.png",
                "left45": "sprites/turn_left45.png", "right45": "sprites/turn_right45.png",
                "zigzag": "sprites/turn_zigzag.png", "uturnRight": "sprites/turn_uturn_right.png",
                "uturnLeft": "sprites/turn_uturn_left.png"}))
        hud = obj("HUD", components=hud_comps, children=[
            glow, lap, clock, title, wrong, signs_obj, guider, speedo, brake, skid, gas, steer])
        finish = obj("Finish", active=False, components=[fill(), comp("Image", {"color": [0, 0, 0, 0.55]})], children=[
            label("Title", "RACE COMPLETE", 64, pos=(0, 120), box=(900, 90), color=[1, 0.85, 0.2, 1]),
            label("Time", "00 : 00", 48, pos=(0, 20), box=(600, 70), color=white),
            label("Best", "", 30, pos=(0, -50), box=(700, 50), color=[0.8, 0.88, 1, 1]),
        ])
        return obj("Canvas", components=[comp("Canvas", {"referenceResolution": [1280, 720]})],
                   children=[hud, finish])


def music_object():
    return {
        "name": "GameMusicSetter",
        "components": [
            comp("AudioSource", {"loop": True, "volume": 0.5}),
            comp("GameMusicSetter", {
                "BgMusic": ["audio/track0.wav", "audio/track1.wav", "audio/track2.wav", "audio/track3.wav",
                            "audio/track4.wav"],
                "RadioClip": "audio/radio.wav", "MainMenuClip": "audio/menu_music.wav",
                "buttonClick1": "audio/click1.wav", "buttonClick2": "audio/click2.wav",
                "buttonShort": "audio/click_short.wav", "coinPurSound": "audio/coin.wav",
                "buttonSound": "GameMusicSetter/Buttons", "effectSound": "GameMusicSetter/Effects"}),
        ],
        "children": [{"name": "Buttons", "components": [{"type": "AudioSource"}]},
                     {"name": "Effects", "components": [{"type": "AudioSource"}]}],
    }


# Colours per theme for what the theme file does not name (its road and rail
# materials go to the course pieces; here the loop's own boxes).
THEMES = {
    "harbour": {"road": "#d8d8d8", "rail": "#c8d0d8", "ground": "#a8b890", "groundTexture": "textures/grass.png"},
    "snow": {"road": "#d0d4dc", "rail": "#c0c8d4", "ground": "#f0f4f8", "groundTexture": "textures/snow.png"},
    "forest": {"road": "#e0e0dc", "rail": "#8a6040", "ground": "#b0c090", "groundTexture": "textures/grass.png"},
    "canyon": {"road": "#e4d8cc", "rail": "#d04030", "ground": "#d8b890", "groundTexture": "textures/sand.png"},
}


# ---------------------------------------------------------------------------
# The four loops.

def level_1():
    """An oval: two long straights and two right-hand half circles. The first
    half circle follows the right-U stretch 101-107, the second 189-200."""
    lv = Level("Level_1", "Oval - Harbour", "harbour", [
        S(64, count=8),
        S(316, count=100),
        R(180, 70, count=20),
        S(380, count=73),
        R(180, 70, count=9),
    ], width=14)
    lv.stones = [(2, 1, 0.1, 0.9, 10), (4, 1, 0.0, 1.0, 10), (2, -1, 0.3, 0.7, 6)]
    lv.boost = (1, 0.35)
    return lv


def level_2():
    """A figure of eight: a right-hand and a left-hand lobe of 270 degrees
    joined by two diagonals; the one after the left lobe runs over the other on
    a deck between two ramps."""
    r = 75.0
    diag = 2 * r  # tangent to tangent, through the crossing
    ramp = 52.0
    rise = 6.5
    deck = diag - 2 * ramp
    secs = [
        S(diag * 0.45, count=8, name="lower"),  # the line, then under the bridge
        S(diag * 0.55, count=10),
        L(270, r, count=42),
        S(ramp, rise=rise, count=10),
        S(deck, count=12, name="deck"),
        S(ramp, rise=-rise, count=10),
        R(270, r),
    ]
    # Headings: the lower diagonal runs at 45 degrees.
    lv = Level("Level_2", "Figure of eight - Snow", "snow", secs, width=14, rails="raised")
    lv.bridge_deck = 4
    lv.stones = [(2, -1, 0.2, 0.8, 9), (6, 1, 0.15, 0.85, 9)]
    lv.boost = (1, 0.5)
    return lv


def level_3():
    """A hill loop: it winds round two hills and over a crest, with stone
    fields on the outside of the bends and boulders in the grass."""
    secs = [
        S(90, count=12),
        S(150),
        R(90, 80),
        S(50, rise=4.5),
        S(30),
        S(50, rise=-4.5),
        L(45, 100),
        S(60),
        R(150, 60),
        S(40, free=True),
        R(90, 90),
        L(60, 80),
        S(60),
        R(135, 70),
        S(40, free=True),
    ]
    lv = Level("Level_3", "Hill loop - Forest", "forest", secs, width=13, rails="raised")
    lv.stones = [(2, -1, 0.1, 0.9, 12), (8, -1, 0.1, 0.9, 12), (10, -1, 0.2, 0.8, 10), (11, 1, 0.2, 0.8, 10),
                 (13, -1, 0.1, 0.9, 12), (6, 1, 0.2, 0.8, 8)]
    lv.hazards = [(1, 0.5, 1, 16), (7, 0.5, -1, 17), (9, 0.5, 1, 16), (12, 0.6, -1, 16)]
    lv.hills = [(-180, 160, 95, 36, 85), (-450, -110, 75, 28, 65)]
    lv.boost = (1, 0.4)
    return lv


def level_4():
    """A technical loop between safety rails: short straights, tight bends and
    three right-hand hairpins, laid out after the tracker's sign stretches."""
    secs = [
        S(176, count=22),             # 0-21    (right 45 sign 12-21)
        R(45, 45, count=6),           # 22-27
        S(24, count=3),               # 28-30   (left 90 sign 28-30)
        L(90, 40, count=6),           # 31-36   (left 45 sign 33-34: in this bend)
        S(120, count=8),              # 37-44   (right 90 sign 41-44)
        R(90, 46, count=7),           # 45-51   (right 90 sign 47-51: a second bend follows)
        R(90, 46, count=6),           # 52-57
        L(45, 50, count=6),           # 58-63   (left 45 signs 54-55, 62-63)
        L(45, 50, count=4),           # 64-67
        S(64, count=4),               # 68-71   (right 45 sign 68-71)
        R(40, 80, count=4),           # 72-75   gentle in the long-reach stretch
        L(40, 80, count=5),           # 76-80   (left 90 sign 75-76)
        S(36, count=8),               # 81-88   (right 90 sign 82-88)
        R(45, 80, count=5),           # 89-93
        S(48, count=14),              # 94-107  (right U sign 101-107)
        R(180, 60, count=20),         # 108-127
        S(60, count=10, free=True),   # 128-137 (left 90 sign 135-137)
        L(90, 52, count=6),           # 138-143 (left 90 sign 141-143)
        L(90, 52, count=6),           # 144-149
        S(48, count=4),               # 150-153 (right U sign 147-153)
        R(180, 52, count=18),         # 154-171
        S(120, count=6),              # 172-177 (left 90 sign 168-177)
        L(90, 52, count=7),           # 178-184
        S(100, count=16, free=True),  # 185-200 (right U sign 189-200)
        R(180, 46, count=9),          # 201-209
    ]
    lv = Level("Level_4", "Technical loop - Canyon", "canyon", secs, width=12, rails="all")
    lv.grass_verges = False
    lv.boost = (14, 0.3)
    return lv


LEVELS = [level_1, level_2, level_3, level_4]


# ---------------------------------------------------------------------------
# A small PNG writer for the plots.

def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def plot(lv, path):
    w = h = 600
    px = bytearray([250, 250, 245] * w * h)
    xs = [p[0] for p, _, _, _ in lv.path]
    zs = [p[2] for p, _, _, _ in lv.path]
    span = max(max(xs) - min(xs), max(zs) - min(zs)) + 60
    cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2

    def put(x, z, col, r=1):
        # Seen from above with the rider's right to the right of the picture: -x to the right.
        u = int((-(x - cx)) / span * w + w / 2)
        v = int((-(z - cz)) / span * h + h / 2)
        for du in range(-r, r + 1):
            for dv in range(-r, r + 1):
                if 0 <= u + du < w and 0 <= v + dv < h:
                    i = ((v + dv) * w + u + du) * 3
                    px[i:i + 3] = bytes(col)
    for p, _, i, _ in lv.path:
        shade = max(0, 200 - int(p[1] * 25))
        put(p[0], p[2], (shade // 3, shade // 3, shade // 3), 2)
    for k, (p, hd, _) in enumerate(lv.wps):
        col = (220, 30, 30) if k % 10 == 0 else (30, 90, 220)
        put(p[0], p[2], col, 2 if k % 10 == 0 else 1)
    put(lv.wps[0][0][0], lv.wps[0][0][2], (0, 180, 0), 5)
    write_png(path, w, h, px)


def readme_table(levels):
    lines = []
    for lv in levels:
        lines.append("### %s (%s): %d waypoints, %.0f m a lap" % (lv.name, lv.title, len(lv.wps), lv.length))
        lines.append("")
        lines.append("| sign | waypoints | the next bend (within 150 m) | |")
        lines.append("|---|---|---|---|")
        for sign, lo, hi, turn, verdict in lv.sign_table():
            t = "-" if turn is None else ("%+.0f deg" % turn)
            lines.append("| %s | %d-%d | %s | %s |" % (sign, lo, hi, t, verdict))
        lines.append("")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true", help="check only; write nothing")
    ap.add_argument("--plot", metavar="DIR", help="draw each loop from above into DIR")
    ap.add_argument("--stubs", default="", help="comma-separated component types to leave out")
    ap.add_argument("--table", action="store_true", help="print the sign table for the README")
    ap.add_argument("--out", metavar="DIR", default=SCENES, help="write the scenes here (default: assets/scenes)")
    args = ap.parse_args()
    stubs = set(filter(None, args.stubs.split(",")))
    levels = [f() for f in LEVELS]
    problems = []
    for lv in levels:
        lv.build()
        problems += lv.check()
        if args.plot:
            os.makedirs(args.plot, exist_ok=True)
            plot(lv, os.path.join(args.plot, lv.name + ".png"))
    if problems:
        for p in problems:
            print("problem:", p, file=sys.stderr)
        return 1
    if args.table:
        print(readme_table(levels))
    if args.check:
        return 0
    os.makedirs(args.out, exist_ok=True)
    for lv in levels:
        path = os.path.join(args.out, lv.name + ".json")
        scene = lv.scene(stubs)
        with open(path, "w") as f:
            # One top-level object a line: compact, yet a change shows where it is.
            head = {k: v for k, v in scene.items() if k != "objects"}
            f.write(json.dumps(head, separators=(", ", ": "))[:-1] + ', "objects": [\n')
            f.write(",\n".join(json.dumps(o, separators=(",", ":")) for o in scene["objects"]))
            f.write("\n]}\n")
        print("wrote %s (%d waypoints, %.0f m)" % (path, len(lv.wps), lv.length))
    return 0


if __name__ == "__main__":
    sys.exit(main())
