"""Course building blocks for gen_courses.py. Pieces are chained: each road
piece starts where the last one ended, heading the same way; the sections
below (hills, jumps, turns, obstacles) are made of such pieces and leave the
cursor on flat road at the section's end."""
import json, math


class Course:
    def __init__(self, name, level, width, theme, par=None, comment=""):
        self.name, self.level, self.width, self.theme = name, level, width, theme
        self.par, self.comment = par, comment
        self.x = self.y = self.z = 0.0
        self.yaw = 0.0
        self.pieces, self.n = [], {}
        self.length = 0.0  # metres of road from the start to the finish

    # ---- cursor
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
        self.length += abs(d)

    def at_side(self, offset, ahead=0.0):
        """Runs `fn` with the cursor moved sideways and ahead, then moves it back."""
        dx, dz = self.right(offset)
        fx, fz = self.fwd(ahead)
        return _Shift(self, dx + fx, dz + fz)

    # ---- road
    def platform(self, length, thickness=1.0, width=None, **kw):
        self.put("platform", size=[width or self.width, thickness, length], **kw)
        self.advance(length)

    def ramp(self, length, height, **kw):
        self.put("ramp", width=self.width, length=length, height=height, **kw)
        self.advance(length, height)

    def curved(self, length, height, profile, **kw):
        self.put("curvedRamp", width=self.width, length=length, height=height, profile=profile,
                 segments=14, **kw)
        self.advance(length, height)

    def kicker(self, length, height):
        # sits on the end of the road before it; the cursor stays at the lip
        self.advance(-length)
        self.length -= 2 * length
        self.put("kicker", width=self.width - 1, length=length, height=height)
        self.advance(length, height)

    def gap(self, length, drop=0.0):
        self.put("gap", length=length)
        self.advance(length, -drop)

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
        self.length += math.radians(abs(angle)) * radius
        self.checkpoint()  # at the exit: a rider looking for the next one looks down the road

    def checkpoint(self, save=False, popup=False, **kw):
        return self.put("checkpoint", size=[self.width + 2, 5, 2], save=save, popup=popup, **kw)

    def save(self):
        return self.checkpoint(save=True, popup=True)

    def side(self, kind, offset, **kw):
        with self.at_side(offset):
            return self.put(kind, **kw)

    def rails(self, length):
        """Rails along both edges of the road ahead."""
        self.side("rail", -self.width / 2 - 0.1, length=length)
        self.side("rail", self.width / 2 + 0.1, length=length)

    # ---- sections
    def hill(self, height, length=30, top=20, curved=False):
        if curved:
            self.curved(length, height, "smooth"); self.platform(top); self.curved(length, -height, "smooth")
        else:
            self.ramp(length, height); self.platform(top); self.ramp(length, -height)

    def jump(self, gap, run_up=50, kick=(6, 1.2), drop=0.8, landing=50, climb=0.0):
        """A run-up (rising by `climb`), a kicker, a gap and a landing ramp back down."""
        if climb:
            self.ramp(40, climb)
        self.platform(run_up)
        self.kicker(*kick)
        self.gap(gap, drop)
        self.ramp(landing, -(kick[1] - drop) - climb)  # back to where the climb began

    def kicker_chain(self, jumps, gap=8, deck=24, kick=(5, 1.0)):
        """Kicker, gap, a short deck, kicker, gap ...: each deck as high as the lip before."""
        for i in range(jumps):
            self.kicker(*kick)
            self.gap(gap, 0.6)
            self.platform(deck if i + 1 < jumps else 12)
        # back down to the road
        self.ramp(30 + 6 * jumps, -(kick[1] - 0.6) * jumps)

    def speed_zone(self, length=40, boost=20):
        self.put("zone", name=self._name("speedZone").replace("SpeedZone", "SpeedZone"),
                 size=[self.width + 2, 5, length])  # the game gives SpeedZone* +20 km/h

    def drift_approach(self, length=30):
        # the game puts its component on DriftApproach* by name
        self.put("zone", name=self._name("driftApproach"), size=[self.width + 2, 5, length])

    def pistons(self, count, spacing=22, speed=1.2, height=1.6, clear=6.0, phase=0.0, wave=10.0):
        """Gates across the road: blocks that hang from posts and come down to
        the road and rise again; pass while they are up. Rails keep a rider
        from going round. The gates make a green wave: one riding on at
        `wave` m/s from a gate that is at its highest finds each next one at
        its highest too; a faster or slower rider has to time each gate
        again. `clear` is how high a gate's foot rises over the road."""
        lead = 10
        self.rails(lead + count * spacing + 4)
        self.platform(lead)
        travel = clear - 0.1               # the foot moves from 0.1 over the road to `clear`
        period = 2.0 * travel / speed
        for i in range(count):
            with self.at_side(0, spacing / 2):
                # Heights are the lifter's own, on a base `clear` over the road:
                # 0 is the gate at its highest, -travel down at the road.
                base = self.put("anchor", name=self._name("lifterBase"), kinematic=False)
                base["position"][1] = round(self.y + clear, 3)
                for s in (-1, 1):
                    self.side("wall", s * (self.width / 2 + 0.8), size=[0.5, clear + height + 0.3, 0.6],
                              material={"color": "#505a66"})
                # Seconds since this gate was at its lowest, at the start of the ride.
                tau = (period / 2 - phase * period - i * spacing / wave) % period
                up = tau < period / 2
                start = -travel + speed * tau if up else -speed * (tau - period / 2)
                p = self.put("anchor", name=self._name("lifter"), parent=base["name"],
                             size=[self.width - 0.2, height, 1.2], material={"color": "#c8a020"},
                             components=[{"type": "CarLifter", "fields": {
                                 "Speed": speed, "Max": 0.5, "Min": round(-travel - 0.5, 3),
                                 "IsUp": up}}])
                p["position"][1] = round(self.y + clear + start, 3)
            self.platform(spacing)
        self.platform(4)

    def swings(self, count, spacing=26, speed=1.4, angle=55, pivot=6.0):
        """Hammers hanging over the road, swinging across it: the centre is
        clear while they are out at the sides."""
        lead = 10
        self.platform(lead)
        for i in range(count):
            with self.at_side(0, spacing / 2):
                arm = pivot - 0.5
                self.put("anchor", name=self._name("swingGantry"), size=[self.width + 2, 0.6, 0.6],
                         offset=[0, pivot + 0.3, 0], kinematic=False, material={"color": "#505a66"})
                for s in (-1, 1):
                    self.side("wall", s * (self.width / 2 + 0.8), size=[0.5, pivot + 0.6, 0.6])
                    self.pieces[-1]["position"] = [round(v, 3) for v in (
                        self.pieces[-1]["position"][0], self.y, self.pieces[-1]["position"][2])]
                p = self.put("anchor", name=self._name("swing"), size=[0.8, arm, 0.8],
                             offset=[0, -arm / 2, 0], material={"color": "#b03030"},
                             components=[{"type": "Limit_rotation", "fields": {
                                 "X": False, "Y": False, "Z": True,
                                 "MinRotationValue": -angle, "MaxRotationValue": angle,
                                 "SpeedValue": speed, "wait": 4}}])
                p["position"][1] = round(self.y + pivot, 3)
                p["rotation"][2] = round(-angle * 0.9 if i % 2 == 0 else angle * 0.2, 3)
            self.platform(spacing)
        self.platform(6)

    def barrels(self, pairs, spacing=18, lane=3.6, force=900):
        """Barrels in pairs at both sides of a lane down the middle; one that
        is hit blows the bike away."""
        self.platform(8)
        for i in range(pairs):
            for s in (-1, 1):
                off = s * (lane / 2 + 0.6 + (i % 2) * 0.8)
                with self.at_side(off, spacing / 2):
                    # the blast takes the barrel's holder away with it
                    holder = self.put("anchor", name=self._name("barrelHolder"), kinematic=False)
                    self.put("anchor", name=self._name("barrel"), parent=holder["name"],
                             size=[0.9, 1.2, 0.9], kinematic=False, material={"color": "#d04010"},
                             components=[{"type": "Rigidbody", "fields": {"mass": 15}},
                                         {"type": "BarrelsExplosion", "fields": {
                                             "Radius": 6, "Force": force, "UpForce": 0.5}}])
            self.platform(spacing)
        self.platform(6)

    def carrier(self, gap=5, deck=18, travel=1.4, speed=0.8, kick=(5, 0.8)):
        """A kicker onto a deck that rides up and down on a lift; the deck
        carries the bike while it is on it, and it rides off onto the road
        below the lift's lowest point."""
        self.platform(40)
        self.kicker(*kick)
        lip = self.y
        self.gap(gap)
        top = lip - 0.8          # the deck never rises to the lip
        with self.at_side(0, 0):
            base = self.put("anchor", name=self._name("lifterBase"), kinematic=False)
            base["position"][1] = round(top, 3)
            lift = self.put("anchor", name=self._name("lifter"), parent=base["name"],
                            size=[self.width, 0.6, deck], offset=[0, -0.3, deck / 2],
                            material={"color": "#3070c0"},
                            components=[{"type": "CarLifter", "fields": {
                                "Speed": speed, "Max": 0.5, "Min": round(-travel - 0.5, 3),
                                "IsUp": False}}])
            lift["position"][1] = round(top, 3)
            zone = self.put("zone", name=self._name("carrier"), parent=lift["name"],
                            size=[self.width, 3, deck - 1], components=[{"type": "Tyre"}])
            zone["position"] = [round(self.x + self.fwd(deck / 2)[0], 3), round(top, 3),
                                round(self.z + self.fwd(deck / 2)[1], 3)]
        low = top - travel
        self.advance(deck)
        self.y = low - 0.6
        self.gap(0)
        self.platform(20)
        self.ramp(40, -(self.y - (lip - kick[1])))

    def narrow(self, width, length, railed=True):
        old = self.width
        self.width = width
        if railed:
            self.rails(length)
        self.platform(length)
        self.width = old

    # ---- ends
    def start(self, length=40):
        self.put("spawn", name="Spawn")
        self.pieces[-1]["position"][1] = 0.6
        self.advance(-6)
        self.length = 0.0
        self.platform(length + 6)
        self.length -= 6
        # the spawn point lies inside the first checkpoint
        self.pieces.insert(1, {"type": "checkpoint", "name": "StartCheckpoint", "position": [0, 0, -2],
                               "rotation": [0, 0, 0], "size": [self.width + 2, 5, 8],
                               "save": True, "popup": False})

    def finish(self, run_in=40):
        """The finish line, the drift-out just past it and a long, wide pad to
        spin down on."""
        self.platform(run_in)
        self.put("finish", name="Finish", size=[self.width + 2, 6, 3])
        pad_w, pad_l = 80, 150
        with self.at_side(0, 7):
            self.put("zone", name="DriftOut", size=[pad_w, 5, 10])  # ManualPlayerDrift, by name
        self.put("platform", name="RunOut", size=[pad_w, 1.0, pad_l], material="runout")

    def write(self, path):
        out = {"name": self.name,
               "comment": ("Made by gen_courses.py; see README.md for the format. " + self.comment).strip(),
               "theme": self.theme}
        if self.par:
            out["par"] = self.par
        out["materials"] = {"road": {"color": "#4a4e55"}, "ramp": {"color": "#8a7a60"},
                            "kicker": {"color": "#e08a10"}, "rail": {"color": "#c02020"},
                            "runout": {"color": "#3d4147"}}
        out["pieces"] = self.pieces
        for p in self.pieces:
            if p["type"] in ("platform",): p.setdefault("material", "road")
            if p["type"] in ("ramp", "curvedRamp", "bankedTurn"): p.setdefault("material", "ramp")
            if p["type"] == "kicker": p.setdefault("material", "kicker")
            if p["type"] == "rail": p.setdefault("material", "rail")
        with open(path, "w") as f:
            json.dump(out, f, indent=1)
            f.write("\n")


class _Shift:
    def __init__(self, c, dx, dz):
        self.c, self.dx, self.dz = c, dx, dz

    def __enter__(self):
        self.c.x += self.dx; self.c.z += self.dz
        return self.c

    def __exit__(self, *a):
        self.c.x -= self.dx; self.c.z -= self.dz
