#!/usr/bin/env python3
"""Writes course1.json .. course17.json, the career, from the building blocks
in courselib.py. Run from this folder after changing a layout; the JSON files
are what the game loads. Difficulty rises through the career: 1-2 teach
(gentle ramps, wide roads, close save points), the middle ones combine jumps,
turns and the moving obstacles, the last ones are long gaps, narrow roads,
kicker chains and obstacles timed against the rider."""
import sys
from courselib import Course

# par (seconds) per course: the autopilot's best time over the five bikes,
# with some slack, rounded up to 5 s (README.md lists the measured times).
PAR = {1: 25, 2: 45, 3: 65, 4: 40, 5: 25, 6: 35, 7: 45, 8: 25, 9: 40, 10: 30, 11: 35, 12: 30, 13: 35, 14: 40, 15: 30, 16: 45, 17: 60}


def course(n, width, theme, comment):
    return Course(f"Course {n}", n - 1, width, theme, PAR.get(n), comment)


def c1():
    c = course(1, 12, "canyon", "Gentle hills and one wide bend.")
    c.start(); c.save()
    c.hill(3); c.platform(40); c.save()
    c.turn(60, 90, checkpoints=1)
    c.platform(50)
    c.hill(4, curved=True); c.save()
    c.platform(40)
    c.finish()
    return c


def c2():
    c = course(2, 11, "harbour", "A first small jump, a bend each way and a speed zone.")
    c.start()
    c.side("wall", -c.width / 2 - 0.3, size=[0.6, 1.5, 40])
    c.ramp(40, 5); c.save()
    c.platform(50)
    c.kicker(6, 1.2); c.gap(8, 0.8); c.ramp(50, -5.4)
    c.platform(40); c.save()
    c.turn(-75, 90, checkpoints=2)
    c.platform(40)
    c.speed_zone(30)
    c.platform(40)
    c.turn(75, 90, checkpoints=2); c.save()
    c.platform(40)
    c.curved(40, 6, "concave"); c.platform(30); c.curved(40, -6, "convex")
    c.finish()
    return c


def c3():
    c = course(3, 10, "forest", "The long one: rails, two jumps, S-bends, and a drift bend.")
    c.start(50)
    c.rails(50); c.platform(50); c.save()
    c.ramp(40, 6); c.platform(30)
    c.kicker(6, 1.2); c.gap(10, 0.6); c.ramp(50, -6.6)
    c.platform(40); c.save()
    c.turn(70, 85, checkpoints=2)
    c.platform(30)
    c.turn(-70, 85, checkpoints=2); c.save()
    c.platform(60)
    c.hill(7, 40, 40, curved=True)
    c.platform(30); c.save()
    c.kicker(6, 1.2); c.gap(8, 0.8); c.ramp(50, -5.4)
    c.platform(40)
    c.width = 12  # wider for the last bends
    c.drift_approach(30)
    c.turn(-60, 90, checkpoints=1)
    c.platform(40)
    c.turn(60, 90, checkpoints=1); c.save()
    c.platform(60)
    c.finish()
    return c


def c4():
    c = course(4, 11, "snow", "Lifters across the road and banked turns behind a drift approach.")
    c.start(); c.save()
    c.hill(4)
    c.pistons(3, speed=1.4); c.save()
    c.platform(30)
    c.drift_approach(30)
    c.turn(90, 60, bank=12, checkpoints=2)
    c.platform(30)
    c.turn(-90, 60, bank=12, checkpoints=2); c.save()
    c.jump(10)
    c.platform(30)
    c.finish()
    return c


def c5():
    c = course(5, 11, "city", "Swinging hammers, then a speed zone into a longer jump.")
    c.start(); c.save()
    c.platform(30)
    c.swings(2, speed=1.2); c.save()
    c.turn(45, 90, checkpoints=1)
    c.speed_zone(40)
    c.jump(13, run_up=60)
    c.platform(30); c.save()
    c.barrels(2)
    c.platform(20)
    c.finish()
    return c


def c6():
    c = course(6, 11, "canyon", "Barrels, a pair of kickers and a moving deck that carries the bike.")
    c.start(); c.save()
    c.barrels(3)
    c.save()
    c.kicker_chain(2)
    c.platform(30); c.save()
    c.carrier()
    c.save()
    c.turn(-60, 80, checkpoints=1)
    c.platform(30)
    c.finish()
    return c


def c7():
    c = course(7, 10, "harbour", "Carrier deck, faster lifters and tight bends.")
    c.start(); c.save()
    c.carrier(travel=1.8)
    c.save()
    c.pistons(3, speed=1.6)
    c.save()
    c.turn(80, 55, bank=14, checkpoints=2)
    c.turn(-80, 55, bank=14, checkpoints=2)
    c.platform(30); c.save()
    c.jump(12)
    c.finish()
    return c


def c8():
    c = course(8, 10, "forest", "Hammers, a barrel lane and a 14 m gap.")
    c.start(); c.save()
    c.swings(3, speed=1.4)
    c.save()
    c.barrels(3, lane=3.2)
    c.save()
    c.speed_zone(40)
    c.jump(14, run_up=60)
    c.platform(20)
    c.turn(50, 80, checkpoints=1)
    c.finish()
    return c


def c9():
    c = course(9, 10, "snow", "A drift bend, three kickers in a row and a narrow railed bridge.")
    c.start(); c.save()
    c.platform(20)
    c.drift_approach(30)
    c.turn(-100, 55, bank=14, checkpoints=2)
    c.platform(30); c.save()
    c.kicker_chain(3)
    c.platform(20); c.save()
    c.narrow(7, 80)
    c.hill(5, curved=True)
    c.save()
    c.pistons(2, speed=1.6)
    c.finish()
    return c


def c10():
    c = course(10, 10, "city", "A speed zone into a 16 m gap, hammers and a drift bend.")
    c.start(); c.save()
    c.speed_zone(50)
    c.jump(16, run_up=70)
    c.platform(20); c.save()
    c.swings(3, speed=1.6, angle=60)
    c.save()
    c.drift_approach(30)
    c.turn(90, 55, bank=12, checkpoints=2)
    c.platform(45)  # room to settle on a line before the barrels
    c.barrels(2, lane=3.0)
    c.finish()
    return c


def c11():
    c = course(11, 9, "canyon", "A deck that rides higher, narrow road and quick lifters.")
    c.start(); c.save()
    c.carrier(travel=2.2, speed=1.0)
    c.save()
    c.narrow(6.5, 70)
    c.save()
    c.pistons(3, speed=1.8)
    c.save()
    c.jump(12, climb=4)
    c.platform(40)
    c.finish()
    return c


def c12():
    c = course(12, 9, "harbour", "Barrels in a tight lane, hammers and a kicker chain.")
    c.start(); c.save()
    c.barrels(4, lane=2.8)
    c.save()
    c.swings(3, speed=1.7, angle=60)
    c.save()
    c.kicker_chain(3, gap=9)
    c.platform(20)
    c.speed_zone(30)
    c.turn(60, 70, checkpoints=1)
    c.finish()
    return c


def c13():
    c = course(13, 9, "forest", "An 18 m gap, a long narrow stretch and lifters.")
    c.start(); c.save()
    c.speed_zone(60)
    c.jump(18, run_up=80)
    c.platform(20); c.save()
    c.narrow(6, 100)
    c.save()
    c.pistons(4, speed=2.0)
    c.save()
    c.drift_approach(30)
    c.turn(-90, 50, bank=14, checkpoints=2)
    c.finish()
    return c


def c14():
    c = course(14, 9, "snow", "Four kickers in a row, fast hammers and a drift bend.")
    c.start(); c.save()
    c.kicker_chain(4, gap=9)
    c.platform(20); c.save()
    c.swings(4, speed=1.9, angle=60)
    c.save()
    c.drift_approach(30)
    c.turn(100, 50, bank=14, checkpoints=2)
    c.platform(30)
    c.carrier(travel=1.6, speed=0.9)
    c.finish()
    return c


def c15():
    c = course(15, 8, "city", "Carrier deck, a 20 m gap and a 6 m wide road.")
    c.start(); c.save()
    c.carrier(travel=2.4, speed=1.2)
    c.save()
    c.speed_zone(70)
    c.jump(20, run_up=90)
    c.platform(20); c.save()
    c.narrow(6, 120)
    c.save()
    c.barrels(3, lane=2.8)
    c.finish()
    return c


def c16():
    c = course(16, 8, "canyon", "Everything at once: fast lifters, hammers, barrels and gaps.")
    c.start(); c.save()
    c.pistons(4, speed=2.2)
    c.save()
    c.swings(4, speed=2.0, angle=60)
    c.save()
    c.speed_zone(50)
    c.jump(17, run_up=70)
    c.barrels(3, lane=2.6)
    c.save()
    c.kicker_chain(3, gap=10)
    c.turn(-80, 55, bank=14, checkpoints=2)
    c.finish()
    return c


def c17():
    c = course(17, 7, "harbour", "The last one: long gaps on a narrow road, a chain of kickers, timed obstacles.")
    c.start(); c.save()
    c.speed_zone(80)
    c.jump(20, run_up=90)
    c.platform(20); c.save()
    c.kicker_chain(4, gap=10)
    c.save()
    c.pistons(4, speed=2.6)
    c.swings(3, speed=2.1, angle=60)
    c.save()
    c.narrow(6, 80)
    c.speed_zone(60)
    c.jump(22, run_up=80)
    c.carrier(travel=2.4, speed=1.3)
    c.finish()
    return c


COURSES = [c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17]

if __name__ == "__main__":
    for i, make in enumerate(COURSES, 1):
        c = make()
        c.write(f"course{i}.json")
        print(f"course{i}.json: {c.name}, {c.theme}, {c.length:.0f} m, {len(c.pieces)} pieces",
              file=sys.stderr)
