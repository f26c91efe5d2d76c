#!/usr/bin/env python3
"""Writes data/demo.txt, the bundled recording, from a plan of steered runs.

The worm's motion is simulated exactly as the game moves it (the same sine and
cosine tables, the same order of shift, wrap, step and steer), so each run's
steering can be planned towards waypoints and checked for clearance from the
walls and the worm's own trail before it goes into the script. The real game
then plays the script; its hash log is the reference the tests hold.

Usage: python3 tools/demo/make_demo.py > data/demo.txt
"""
import math
import sys

SIN = [round(math.sin(math.radians(i)) * 1024) for i in range(361)]
COS = [round(math.cos(math.radians(i)) * 1024) for i in range(361)]


def round_even(v):
    return int(round(v))  # Python rounds halves to even, as the game does


class Worm:
    def __init__(self, x, y, heading, length):
        self.hx, self.hy = float(x), float(y)
        self.heading = heading
        self.trail = [(x, y)]
        self.length = length

    def frame(self, steer):
        # ShiftTrail, WrapHeading, MoveHead (no side gates here), SteerWorm.
        bx, by = self.hx, self.hy
        if self.heading < 0:
            self.heading = 360
        if self.heading > 360:
            self.heading = 0
        self.hx = bx + COS[self.heading] / 1024.0
        self.hy = by + SIN[self.heading] / 1024.0
        self.trail.insert(0, (round_even(self.hx), round_even(self.hy)))
        if steer == 'R':
            self.heading += 5
        elif steer == 'L':
            self.heading -= 5

    def head(self):
        return self.trail[0]


def drive(worm, waypoints, frames, grow, reach=10.0, clearance=6.0, field=(8, 19, 311, 191), walls=()):
    """Steers towards each waypoint in turn for `frames` frames; returns the
    steering per frame and the smallest clearance seen."""
    steering = []
    target = 0
    worst = 1e9
    growth_tick = 0
    for f in range(frames):
        hx, hy = worm.head()
        while target < len(waypoints) - 1 and math.hypot(waypoints[target][0] - hx, waypoints[target][1] - hy) < reach:
            target += 1
        tx, ty = waypoints[target]
        want = math.degrees(math.atan2(ty - hy, tx - hx)) % 360
        # The heading the next step will use, after the wrap.
        h = worm.heading % 360
        error = (want - h + 540) % 360 - 180
        steer = 'R' if error > 2.5 else 'L' if error < -2.5 else ''
        worm.frame(steer)
        steering.append(steer)
        if grow:
            growth_tick += 1
            if growth_tick > 2:
                worm.length += 1
                growth_tick = 0
        x, y = worm.head()
        if not (field[0] <= x <= field[2] and field[1] <= y <= field[3]):
            raise SystemExit(f"frame {f + 1}: head at {(x, y)} leaves the field")
        for (x0, y0, x1, y1) in walls:
            if x0 - 5 <= x <= x1 + 5 and y0 - 5 <= y <= y1 + 5:
                raise SystemExit(f"frame {f + 1}: head at {(x, y)} meets the wall {(x0, y0, x1, y1)}")
        for age in range(12, min(worm.length, len(worm.trail) - 1) + 1):
            px, py = worm.trail[age]
            d = math.hypot(px - x, py - y)
            worst = min(worst, d)
            if d < clearance:
                raise SystemExit(f"frame {f + 1}: head {(x, y)} {d:.1f} px from trail point {age} {(px, py)}")
    return steering, worst


class Script:
    def __init__(self):
        self.lines = []

    def say(self, text):
        self.lines.append(text)

    def steer(self, steering, after_enter_ticks=1):
        """Key edges so that frame k (1-based) steers as steering[k-1]. Frame k
        reads the keys at the tick Enter went down plus k; the script stands on
        the tick Enter went down."""
        self.say(f"wait {after_enter_ticks}")
        held = ''
        for s in steering:
            if s != held:
                if held:
                    self.say(f"up {'Right' if held == 'R' else 'Left'}")
                if s:
                    self.say(f"down {'Right' if s == 'R' else 'Left'}")
                held = s
            self.say("wait 1")
        if held:
            self.say(f"up {'Right' if held == 'R' else 'Left'}")


def spiral(x0, y0, x1, y1, step, loops):
    points = []
    for k in range(loops):
        points += [(x1 - step * k, y1 - step * k), (x1 - step * k, y0 + step * k),
                   (x0 + step * k, y0 + step * k), (x0 + step * k, y1 - step * (k + 1))]
    return points


RINGS = [(100, 150), (260, 50), (20, 100), (50, 170), (200, 60), (280, 170),
         (50, 50), (260, 100), (100, 155), (140, 40), (190, 170)]


def main():
    s = Script()
    s.say("# Quorvane's bundled recording: level starts by code, turns both ways,")
    s.say("# a pickup run in collect mode, a completed level and the next intro, the quit.")
    s.say("# Written by tools/demo/make_demo.py; tests/e2e/demo_test.cpp holds the")
    s.say("# game's replay of it against tests/e2e/demo.hashes.")
    s.say("clock 12:00:00.00")
    s.say("wait 30")
    s.say("press Space          # leave the title")
    s.say("wait 160")

    def menu_move(key, times):
        for _ in range(times):
            s.say(f"press {key}")
            s.say("wait 3")

    def game_end(note):
        s.say(f"hold Esc 2           # {note}")
        s.say("wait 260")
        s.say("press Space          # leave the end picture")
        s.say("wait 30")
        s.say("press Space          # leave the results")
        s.say("wait 30")

    def intro(note):
        s.say("wait 40")
        s.say(f"hold Enter 1         # {note}")

    def code_game(downs, code, plan):
        menu_move("Down", downs)
        s.say("press Enter          # Salasana")
        s.say("wait 10")
        s.say(f"type {code}")
        s.say("wait 10")
        s.say("press Enter")
        intro("leave the intro")
        s.steer(plan)

    # Level 2 by its code (the cursor starts on item 2): weave round the bar.
    plan, _ = drive(Worm(30, 30, 0, 10), [(120, 60), (200, 40), (280, 50), (298, 90), (298, 130), (250, 160), (150, 170)],
                    330, True, walls=[(50, 101, 281, 106)])
    code_game(1, 6482, plan)
    game_end("end the level-2 game")

    # Level 3 by its code (after a game above level 1 the cursor is on item 1).
    plan, _ = drive(Worm(120, 120, 270, 10), [(120, 40), (200, 30), (230, 120), (160, 175), (100, 170)], 300, True,
                    walls=[(60, 40, 64, 160), (250, 40, 254, 160)])
    code_game(2, 2907, plan)
    game_end("end the level-3 game")

    def toggle_collect(downs, ups_back):
        menu_move("Down", downs)
        s.say("press Enter          # the options")
        s.say("wait 20")
        s.say("press Down")
        s.say("wait 3")
        s.say("press Enter          # collect mode toggled")
        s.say("wait 3")
        s.say("press b")
        s.say("wait 20")
        menu_move("Up", ups_back)
        s.say("press Enter          # Aloita uusi peli")

    # Collect mode on, then a pickup run on level 1 through the first rings.
    toggle_collect(3, 2)
    intro("level 1 in collect mode")
    plan, _ = drive(Worm(30, 180, 0, 10), RINGS[:5], 900, False, reach=2.0)
    s.steer(plan)
    game_end("end the pickup run")

    # Collect mode off; level 1 completed on an inward spiral, then level 2's intro.
    toggle_collect(2, 2)  # the cursor stays on item 2 after a game at level 1
    intro("level 1, to be completed")
    plan, _ = drive(Worm(30, 180, 0, 10), spiral(20, 30, 300, 180, 12, 7), 2973, True)
    s.steer(plan)
    intro("level 2's intro")
    s.say("wait 20")
    game_end("end the game on level 2")

    # Quit from item 5.
    menu_move("Down", 3)
    s.say("press Enter          # Lopeta peli")
    s.say("wait 200")

    sys.stdout.write("\n".join(s.lines) + "\n")


if __name__ == "__main__":
    main()
