#!/usr/bin/env python3
"""Writes course1.json .. course3.json. Pieces are chained: each road piece
starts where the last one ended, heading the same way. Run from this folder
after changing a layout; the JSON files are what the game loads."""
import json, math

class Course:
    def __init__(self, name, width):
        self.name, self.width = name, width
        self.x = self.y = self.z = 0.0
        self.yaw = 0.0
        self.pieces, self.n = [], {}
    def _name(self, kind):
        self.n[kind] = self.n.get(kind, 0) + 1
        return f"{kind[0].upper()}{kind[1:]}{self.n[kind]}"
    def fwd(self, d):
        r = math.radians(self.yaw)
        return (math.sin(r) * d, math.cos(r) * d)
    def right(self, d):
        r = math.radians(self.yaw)
        return (math.cos(r) * d, -math.sin(r) * d)
    def put(self, kind, name=None, **kw):
        p = {"type": kind, "name": name or self._name(kind),
             "position": [round(self.x, 3), round(self.y, 3), round(self.z, 3)],
             "rotation": [0, round(self.yaw, 3), 0]}
        p.update(kw)
        self.pieces.append(p)
        return p
    def advance(self, d, rise=0.0):
        dx, dz = self.fwd(d)
        self.x += dx; self.z += dz; self.y += rise
    def platform(self, length, thickness=1.0, **kw):
        self.put("platform", size=[self.width, thickness, length], **kw); self.advance(length)
    def ramp(self, length, height, **kw):
        self.put("ramp", width=self.width, length=length, height=height, **kw); self.advance(length, height)
    def curved(self, length, height, profile, **kw):
        self.put("curvedRamp", width=self.width, length=length, height=height, profile=profile, segments=14, **kw)
        self.advance(length, height)
    def kicker(self, length, height):
        # sits on the end of the road before it; the cursor stays at the lip
        self.advance(-length)
        self.put("kicker", width=self.width - 1, length=length, height=height)
        self.advance(length, height)
    def gap(self, length, drop=0.0):
        self.put("gap", length=length); self.advance(length, -drop)
    def turn(self, angle, radius, bank=8.0, checkpoints=0):
        """One banked turn; `checkpoints` evenly spaced along it, and one at each end."""
        self.checkpoint()  # at the entry too, so the road ahead is aimed at first
        self.put("bankedTurn", width=self.width, radius=radius, angle=angle,
                 bank=bank, segments=max(6, int(abs(angle) / 4)))
        x0, y0, z0, yaw0 = self.x, self.y, self.z, self.yaw
        side = 1 if angle > 0 else -1
        def at(a):
            th = math.radians(abs(a))
            ex, ez = side * radius - side * math.cos(th) * radius, math.sin(th) * radius
            r = math.radians(yaw0)
            return (x0 + math.cos(r) * ex + math.sin(r) * ez, z0 - math.sin(r) * ex + math.cos(r) * ez)
        for i in range(1, checkpoints + 1):
            a = angle * i / (checkpoints + 1)
            self.x, self.z = at(a)
            self.yaw = yaw0 + a
            self.checkpoint()
        self.x, self.z = at(angle)
        self.y = y0
        self.yaw = yaw0 + angle
        self.checkpoint()  # at the exit: a rider looking for the next one looks down the road
    def checkpoint(self, save=False, popup=False, **kw):
        p = self.put("checkpoint", size=[self.width + 2, 5, 2], save=save, popup=popup, **kw)
        return p
    def side(self, kind, offset, **kw):
        dx, dz = self.right(offset)
        self.x += dx; self.z += dz
        p = self.put(kind, **kw)
        self.x -= dx; self.z -= dz
        return p
    def write(self, path):
        out = {"name": self.name,
               "comment": "Made by gen_courses.py; see README.md for the format.",
               "materials": {"road": {"color": "#4a4e55"}, "ramp": {"color": "#8a7a60"},
                             "kicker": {"color": "#e08a10"}, "rail": {"color": "#c02020"}},
               "pieces": self.pieces}
        for p in self.pieces:
            if p["type"] in ("platform",): p.setdefault("material", "road")
            if p["type"] in ("ramp", "curvedRamp", "bankedTurn"): p.setdefault("material", "ramp")
            if p["type"] == "kicker": p.setdefault("material", "kicker")
            if p["type"] == "rail": p.setdefault("material", "rail")
        with open(path, "w") as f:
            json.dump(out, f, indent=1)
            f.write("\n")

def start(c, length=40):
    c.put("spawn", name="Spawn")
    c.pieces[-1]["position"][1] = 0.6
    c.advance(-6)
    c.platform(length + 6)
    # the spawn point lies inside the first checkpoint
    c.pieces.insert(1, {"type": "checkpoint", "name": "StartCheckpoint", "position": [0, 0, -2],
                        "rotation": [0, 0, 0], "size": [c.width + 2, 5, 8], "save": True, "popup": False})

def finish(c):
    c.platform(20)
    c.put("finish", name="Finish", size=[c.width + 2, 6, 3])
    c.platform(60)
    c.put("zone", name="DriftOut", size=[c.width + 2, 5, 40])

# ---- 1: gentle hills and one wide bend
c = Course("Course 1", 12)
start(c)
c.checkpoint(save=True, popup=True)
c.ramp(30, 3); c.platform(30); c.ramp(30, -3)
c.platform(40)
c.checkpoint(save=True, popup=True)
c.turn(60, 90, checkpoints=1)
c.platform(50)
c.curved(30, 4, "smooth"); c.platform(20); c.curved(30, -4, "smooth")
c.checkpoint(save=True, popup=True)
c.platform(40)
finish(c)
c.write("course1.json")

# ---- 2: a gap jump, walls, a bend each way, moving-obstacle anchors
c = Course("Course 2", 11)
start(c)
c.side("wall", -c.width / 2 - 0.3, size=[0.6, 1.5, 40])
c.ramp(40, 5)
c.checkpoint(save=True, popup=True)
c.platform(50)
c.kicker(6, 1.2)
c.gap(8, 0.8)
c.ramp(50, -5.4)
c.platform(40)
c.checkpoint(save=True, popup=True)
c.side("anchor", c.width / 2 + 4, name="Lifter1", size=[3, 1, 3])
c.turn(-75, 90, checkpoints=2)
c.platform(40)
c.put("zone", name="SpeedZone", size=[c.width + 2, 5, 30])
c.platform(40)
c.turn(75, 90, checkpoints=2)
c.checkpoint(save=True, popup=True)
c.platform(40)
c.curved(40, 6, "concave")
c.platform(30)
c.curved(40, -6, "convex")
c.side("anchor", -c.width / 2 - 4, name="Swing1", size=[1, 4, 1])
finish(c)
c.write("course2.json")

# ---- 3: the long one: rails, narrow sections, two jumps, S-bends
c = Course("Course 3", 10)
start(c, 50)
c.side("rail", -c.width / 2 - 0.1, length=50)
c.side("rail", c.width / 2 + 0.1, length=50)
c.platform(50)
c.checkpoint(save=True, popup=True)
c.ramp(40, 6); c.platform(30)
c.kicker(6, 1.2)
c.gap(10, 0.6)
c.ramp(50, -6.6)
c.platform(40)
c.checkpoint(save=True, popup=True)
c.turn(70, 85, checkpoints=2)
c.platform(30)
c.turn(-70, 85, checkpoints=2)
c.checkpoint(save=True, popup=True)
c.platform(60)
c.side("anchor", c.width / 2 + 4, name="Lifter1", size=[3, 1, 3])
c.curved(40, 7, "smooth"); c.platform(40); c.curved(40, -7, "smooth")
c.platform(30)
c.checkpoint(save=True, popup=True)
c.kicker(6, 1.2)
c.gap(8, 0.8)
c.ramp(50, -5.4)
c.platform(60)
c.put("zone", name="DriftApproach", size=[c.width + 2, 5, 30])
c.turn(-60, 90, checkpoints=1)
c.platform(40)
c.turn(60, 90, checkpoints=1)
c.checkpoint(save=True, popup=True)
c.platform(80)
c.side("anchor", -c.width / 2 - 4, name="Lifter2", size=[3, 1, 3])
c.ramp(30, 3); c.platform(40); c.ramp(30, -3)
finish(c)
c.write("course3.json")
