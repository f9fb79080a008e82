#!/usr/bin/env python3
"""Writes the shipped level files 03..15 of every mode from their design parameters below.

    tools/levelgen/levelgen.py [--content-dir DIR] [--only MODE[/N]] [--check]

Each level is designed as a route: a yard leg where the load waits (the tractor parked ahead of it,
the player on foot beside it) and a chain of turns and legs to the parking bay. From that and the
level's parameters the script lays the road, scales the legs so that a careful drive takes the
level's share of its countdown (the checker's estimate), and places gates, hurdles, water, mud,
slopes, landslides, bumps, buildings, traffic and scenery along the way, keeping clear of the route.
Levels 01 and 02 of each mode are written by hand and left alone.

Afterwards run `build/tools/levelcheck/levelcheck --table --map /tmp/maps` and look at every map.

--check writes the levels into a temporary directory instead and names each file of the content
directory that differs from what the script writes (exit code 1), so that a level tuned by hand is
folded back into its design before the next run would undo it.
"""
import argparse
import json
import math
import os
import random
import sys
import tempfile

# --- measures the game uses (scenes/Vehicles.cpp, scenes/GamePlayLayout.h)
EYE = {"flatbed": 4.45, "hay": 4.45, "tipper": 4.45, "tanker": 4.2, "logs": 4.45, "car": 3.4, "bus": 6.55}
LOAD_LENGTH = {"flatbed": 5.5, "hay": 5.5, "tipper": 5.5, "tanker": 5.0, "logs": 5.5, "car": 4.2, "bus": 10.5}
TRACTOR_HITCH = [2.3, 2.5, 2.7]
ZONE_LENGTH = 8

# --- the checker's estimate (tools/levelcheck/LevelChecks.cpp)
APPROACH_SPEED, REVERSE_SPEED, HITCH_S, PARK_S, TURN_S = 4.5, 1.2, 14, 5, 1.5
TOW_SPEED = {"hill": 3.5, "offroad": 3.2, "city": 3.5, "bumpy": 2.8}
COUNTDOWN = {
    "hill": [250, 300, 350, 300, 350, 300, 450, 350, 400, 450, 350, 350, 450, 470, 500],
    "offroad": [250, 350, 300, 300, 300, 330, 300, 350, 250, 270, 270, 350, 350, 350, 400],
    "city": [150, 150, 200, 170, 160, 200, 200, 170, 200, 200, 200, 170, 180, 190, 300],
    "bumpy": [300, 350, 300, 370, 260, 280, 300, 270, 350, 300, 300, 290, 300, 300, 300],
}
CLEAR = 1.6  # the checker's clearance of a driven route from anything solid


def look(mode, n):
    if mode == "hill":
        return ["green", "snow", "rain", "night"][(n - 1) % 4]
    if mode == "offroad":
        return ["snow", "rain", "green", "night"][(n - 1) % 4]
    if mode == "city":
        return "day" if n % 2 else "rain"
    return "day"


def reward(n):
    """Coins for level n of any mode: 250 rising by 15 a level, in tens. A mode pays about 5300."""
    return int(round((250 + 15 * (n - 1)) / 10.0)) * 10


# --- flat geometry, headings in degrees (0 faces +z, 90 faces +x)
def fwd(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right(h):
    r = math.radians(h)
    return (math.cos(r), -math.sin(r))


def add(a, b, s=1.0):
    return (a[0] + b[0] * s, a[1] + b[1] * s)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def heading_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def seg_dist(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dz * dz
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / l2))
    return dist(p, (a[0] + dx * t, a[1] + dz * t))


def poly_dist(p, pts):
    return min(seg_dist(p, pts[i], pts[i + 1]) for i in range(len(pts) - 1))


def rect_corners(c, h, w, l):
    f, r = fwd(h), right(h)
    out = []
    for sf, sr in ((1, 1), (1, -1), (-1, -1), (-1, 1)):
        out.append((c[0] + f[0] * l / 2 * sf + r[0] * w / 2 * sr, c[1] + f[1] * l / 2 * sf + r[1] * w / 2 * sr))
    return out


def rect_poly_dist(c, h, w, l, pts):
    """Distance from a rectangle to a polyline (0 when they touch), sampled along the polyline."""
    best = 1e9
    f, r = fwd(h), right(h)
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        n = max(1, int(dist(a, b) / 0.5))
        for k in range(n + 1):
            p = add(a, sub(b, a), k / n)
            d = sub(p, c)
            across = max(abs(d[0] * r[0] + d[1] * r[1]) - w / 2, 0)
            along = max(abs(d[0] * f[0] + d[1] * f[1]) - l / 2, 0)
            best = min(best, math.hypot(across, along))
    return best


def rects_overlap(a, b, gap=0.0):
    """Separating-axis test of two rectangles (c, h, w, l), grown by `gap`."""
    ca = rect_corners(a[0], a[1], a[2] + gap, a[3] + gap)
    cb = rect_corners(b[0], b[1], b[2] + gap, b[3] + gap)
    for h in (a[1], a[1] + 90, b[1], b[1] + 90):
        ax = fwd(h)
        pa = [p[0] * ax[0] + p[1] * ax[1] for p in ca]
        pb = [p[0] * ax[0] + p[1] * ax[1] for p in cb]
        if max(pa) < min(pb) or max(pb) < min(pa):
            return False
    return True


def length(pts):
    return sum(dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1))


def bends(pts):
    n = 0
    for i in range(2, len(pts)):
        a, b = sub(pts[i - 1], pts[i - 2]), sub(pts[i], pts[i - 1])
        la, lb = math.hypot(*a), math.hypot(*b)
        if la > 1e-3 and lb > 1e-3 and (a[0] * b[0] + a[1] * b[1]) / (la * lb) < math.cos(math.radians(30)):
            n += 1
    return n


def at_arc(pts, s):
    """The point and heading at arc length s along a polyline, and the segment's index."""
    for i in range(len(pts) - 1):
        l = dist(pts[i], pts[i + 1])
        if s <= l or i == len(pts) - 2:
            t = max(0.0, min(1.0, s / l if l else 0))
            return add(pts[i], sub(pts[i + 1], pts[i]), t), heading_of(pts[i], pts[i + 1]), i
        s -= l
    return pts[-1], 0, len(pts) - 2


def vertex_arcs(pts):
    out, s = [], 0.0
    for i in range(len(pts) - 1):
        out.append(s)
        s += dist(pts[i], pts[i + 1])
    out.append(s)
    return out


def rnd(v, digits=1):
    v = round(v, digits)
    return int(v) if v == int(v) else v


# --- the level builder
class Level:
    def __init__(self, mode, n, d):
        self.mode, self.n, self.d = mode, n, d
        self.rng = random.Random(n * 7919 + len(mode) * 104729 + ord(mode[0]))
        self.difficulty = (n - 3) / 12.0  # 0 at level 3 .. 1 at level 15
        self.solids = []  # rectangles (c, h, w, l) already placed, for overlap tests
        self.out = {}

    def lerp(self, a, b):
        return a + (b - a) * self.difficulty

    # The route: the yard leg, then the designed legs scaled to fit the countdown.
    def lay_route(self):
        d = self.d
        kind = d["load"]
        h0 = d.get("heading", 0)
        f, r = fwd(h0), right(h0)
        self.road_width = d.get("road", {"hill": 8, "offroad": 7, "city": 14, "bumpy": 8}[self.mode])
        P0 = (0.0, 0.0)
        H = add(P0, f, EYE[kind] + TRACTOR_HITCH[0])
        A = add(H, f, 11)
        T = add(add(A, f, 2), r, 2.5)
        self.load = P0
        self.hitch = H
        self.approach = [T, add(add(A, f, 10), r, 0.4), A]
        self.tractor = T
        self.on_foot = add(add(T, r, 7), f, -5)
        self.walk = [self.on_foot, add(T, r, 1.9)]
        tow0 = add(H, f, 3)
        # the yard leg runs on past where the tractor turned, so that gates can stand on the tow part
        yard_end_min = EYE[kind] + TRACTOR_HITCH[0] + 35
        legs = d["legs"]  # [(turn, relative length)], the first turn relative to the yard's heading
        # countdown share this level's careful drive is designed to take
        lo, hi = (0.56, 0.70) if self.mode == "city" else (0.36, 0.66)  # city countdowns are short
        share = d.get("share", lo + (hi - lo) * (self.n - 1) / 14.0)
        countdown = COUNTDOWN[self.mode][self.n - 1]
        approach_s = length(self.approach) / APPROACH_SPEED + dist(A, H) / REVERSE_SPEED + HITCH_S + PARK_S
        approach_s += TURN_S * bends(self.approach)
        n_bends = sum(1 for t, _ in legs if abs(t) > 30)
        tow_target = (share * countdown - approach_s - TURN_S * n_bends) * TOW_SPEED[self.mode]
        yard = max(yard_end_min, d.get("yard", 45))
        rel_total = sum(l for _, l in legs)
        scale = max(0.2, (tow_target - (yard - 3 - EYE[kind] - TRACTOR_HITCH[0]) - 0.0) / rel_total)
        pts = [tow0, add(P0, f, yard)]
        h = h0
        for turn, rel in legs:
            h += turn
            pts.append(add(pts[-1], fwd(h), rel * scale))
        self.route = pts
        self.h_end = h
        self.bay = pts[-1]

    def arcs(self):
        return vertex_arcs(self.route)

    def free(self, c, h, w, l, clear, gap=1.0, walk_clear=None):
        """Whether a solid rectangle may stand here: clear of the driven routes, the walk and the pads."""
        if rect_poly_dist(c, h, w, l, self.route) < clear:
            return False
        if rect_poly_dist(c, h, w, l, self.approach + [self.hitch]) < clear:
            return False
        if rect_poly_dist(c, h, w, l, self.walk) < (walk_clear if walk_clear is not None else 1.5):
            return False
        for pad in self.pads():
            if rects_overlap((c, h, w, l), pad, 2):
                return False
        for s in self.solids:
            if rects_overlap((c, h, w, l), s, gap):
                return False
        half = self.half - 4
        return all(abs(p[0]) < half and abs(p[1]) < half for p in rect_corners(c, h, w, l))

    def pads(self):
        kind = self.d["load"]
        h0 = self.d.get("heading", 0)
        back = 8 if kind == "bus" else 5
        front = EYE[kind] + TRACTOR_HITCH[2] + ZONE_LENGTH + 2
        mid = add(self.load, fwd(h0), (front - back) / 2)
        return [(mid, h0, 8, front + back + 2), (self.bay, self.h_end, self.bay_w + 3, self.bay_l + 3)]

    def center(self):
        """Moves everything so that the level's extent is centred on the origin; sets the world's size."""
        pts = self.route + self.approach + self.walk + [self.load]
        xs, zs = [p[0] for p in pts], [p[1] for p in pts]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        shift = lambda p: (p[0] - cx, p[1] - cz)
        self.route = [shift(p) for p in self.route]
        self.approach = [shift(p) for p in self.approach]
        self.walk = [shift(p) for p in self.walk]
        self.load, self.hitch, self.tractor, self.on_foot, self.bay = map(
            shift, (self.load, self.hitch, self.tractor, self.on_foot, self.bay))
        extent = max(max(xs) - min(xs), max(zs) - min(zs))
        self.size = min(1000, int(math.ceil((extent + 2 * self.d.get("margin", 45)) / 20.0)) * 20)
        self.half = self.size / 2

    # Arc lengths along the tow route where things may stand: past the approach, short of the bay,
    # and not on a corner.
    def tow_arcs(self, count, lo=None, hi=None, corner=9, phase=0.5):
        total = length(self.route)
        start = (lo if lo is not None else dist(self.route[0], self.approach[1]) + 14)
        end = total - (hi if hi is not None else self.bay_l / 2 + 16)
        if count <= 0 or end <= start:
            return []
        vs = self.arcs()[1:-1]
        out = []
        for k in range(count):
            s = start + (end - start) * (k + phase) / count
            for _ in range(40):
                near = [v for v in vs if abs(v - s) < corner]
                if not near:
                    break
                s = near[0] + corner + 0.5 if s >= near[0] else near[0] - corner - 0.5
            if start <= s <= end and all(abs(s - o) > 6 for o in out):
                out.append(s)
        # every other place first, so that taking fewer than asked still spreads them over the route
        return out[::2] + out[1::2]

    def build(self):
        d, mode = self.d, self.mode
        self.bay_w = d.get("bay_w", round(self.lerp(6.0, 4.2), 1))
        self.bay_l = d.get("bay_l", 14 if d["load"] != "bus" else 22)
        self.lay_route()
        self.center()
        L = self.out
        L["number"] = "Level %d" % self.n
        L["description"] = d["text"]
        L["reward"] = reward(self.n)
        L["world"] = {"size": self.size}
        self.terrain()
        road = [add(self.load, fwd(d.get("heading", 0)), -8)] + self.route[1:] + [add(self.bay, fwd(self.h_end), self.bay_l / 2 + 6)]
        L["road"] = {"width": self.road_width, "points": [[rnd(p[0]), rnd(p[1])] for p in road]}
        h0 = d.get("heading", 0)
        L["tractorStart"] = {"x": rnd(self.tractor[0]), "z": rnd(self.tractor[1]), "heading": h0}
        L["onFootStart"] = {"x": rnd(self.on_foot[0]), "z": rnd(self.on_foot[1]), "heading": rnd(h0 - 60)}
        load = {"kind": d["load"], "mass": d["mass"], "x": rnd(self.load[0]), "z": rnd(self.load[1]), "heading": h0}
        if d.get("cargo"):
            load["cargo"] = d["cargo"]
        L["load"] = load
        L["hitchZone"] = {"width": d.get("zone_w", round(self.lerp(3.2, 2.4), 1)), "length": ZONE_LENGTH}
        self.gates()
        L["parkingBay"] = {"x": rnd(self.bay[0]), "z": rnd(self.bay[1]), "heading": rnd(self.h_end), "width": self.bay_w,
                           "length": self.bay_l}
        self.solids.append((self.bay, self.h_end, self.bay_w + 2, self.bay_l + 2))
        getattr(self, "place_" + mode)()
        self.hurdles()
        self.scenery()
        L["route"] = {
            "walk": [[rnd(p[0]), rnd(p[1])] for p in self.walk],
            "approach": [[rnd(p[0]), rnd(p[1])] for p in self.approach],
            "tow": [[rnd(p[0]), rnd(p[1])] for p in self.route],
        }
        return L

    # --- terrain
    def terrain(self):
        mode, d = self.mode, self.d
        t = {}
        if mode == "city":
            return
        hills = []
        # scenery hills away from the route
        for k in range(d.get("hills", 5)):
            for _ in range(60):
                c = (self.rng.uniform(-self.half, self.half), self.rng.uniform(-self.half, self.half))
                rad = self.rng.uniform(30, 60)
                if poly_dist(c, self.route + self.approach) > rad + self.road_width / 2 + 8 and \
                        all(dist(c, (h["x"], h["z"])) > h["radius"] for h in hills):
                    height = self.rng.uniform(8, 18) if mode != "bumpy" else self.rng.uniform(5, 10)
                    hills.append({"x": rnd(c[0]), "z": rnd(c[1]), "radius": rnd(rad), "height": rnd(height)})
                    break
        slopes = []
        grade = d.get("grade", {"hill": self.lerp(6, 9), "offroad": self.lerp(3, 6), "bumpy": 0}[mode])
        if grade > 0:
            slopes = self.slope_bands(grade, d.get("climbs", [1, 1, -1]))
        if hills:
            t["hills"] = hills
        if slopes:
            t["slopes"] = slopes
        t["roughness"] = d.get("rough", {"hill": 0.15, "offroad": round(self.lerp(0.55, 0.9), 2), "bumpy": 0.25}[mode])
        self.out["terrain"] = t

    def slope_bands(self, grade, climbs):
        """Grades along the route's main direction, world-wide bands of it, flat under the yard and the bay.
        Each of `climbs` is a band: 1 climbs at `grade`, -1 comes down it, a fraction at that share of it."""
        main = heading_of(self.route[0], self.bay)
        f = fwd(main)
        u = lambda p: p[0] * f[0] + p[1] * f[1]
        ys = [u(p) for p in self.route]
        lo = max(u(p) for p in self.approach + [self.load, self.route[1]]) + 6
        hi = u(self.bay) - self.bay_l / 2 - 14
        # the route must keep going the main way over every band (else it would meet a band's edge)
        if hi - lo < 40:
            return []
        bands = []
        n = len(climbs)
        span = (hi - lo) / n
        for k, sign in enumerate(climbs):
            a = lo + span * k + span * 0.12
            l = span * 0.76
            rise = sign * l * math.tan(math.radians(grade))
            c = (f[0] * a, f[1] * a)
            bands.append({"x": rnd(c[0]), "z": rnd(c[1]), "heading": rnd(main), "length": rnd(l), "width": 1000,
                          "rise": rnd(rise)})
        self.main_heading = main
        return bands

    # --- gates on the tow part
    def gates(self):
        n = self.d.get("gates", 1)
        arcs = sorted(self.tow_arcs(n))
        gates = []
        for k, s in enumerate(arcs):
            p, h, _ = at_arc(self.route, s)
            tag = "Gate" if k % 2 == 0 else "Gate2"
            gates.append({"tag": tag, "x": rnd(p[0]), "z": rnd(p[1]), "heading": rnd(h), "width": self.road_width})
            self.solids.append((p, h, self.road_width + 2, 3))
        self.gate_arcs = arcs
        if gates:
            self.out["gates"] = gates

    # --- hurdles by the road: they narrow the way more as the levels go on
    HURDLE = {"cone": (0.6, 0.8, 0.6), "barrel": (0.7, 1.0, 0.7), "barrier": (0.4, 1.0, 3.0), "rock": (1.6, 1.3, 1.6),
              "log": (0.5, 0.5, 4.0)}

    def hurdles(self):
        kinds = self.d.get("hurdle_kinds", {"hill": ["barrier", "cone", "barrel", "rock"], "offroad": ["rock", "log", "barrel"],
                                            "city": ["cone", "barrier", "barrel"], "bumpy": ["cone", "barrel", "barrier"]}[self.mode])
        n = self.d.get("hurdles", int(round(self.lerp(2, 8))))
        # room between the rig and a hurdle; none stands near a bend, where the load cuts the corner (a
        # bus, pivoting on its back axle 11 m behind the eye, comes back in line some 24 m after a
        # right-angled street corner: "hurdle_corner")
        slack = self.d.get("slack", self.lerp(2.2, 1.0))
        arcs = self.tow_arcs(n * 2, lo=dist(self.route[0], self.approach[1]) + 8, corner=self.d.get("hurdle_corner", 15),
                             phase=0.7)
        out = []
        side = 1
        for k, s in enumerate(arcs):
            if len(out) >= n:
                break
            if any(abs(s - b) < 12 for b in getattr(self, "bump_arcs", [])):
                continue  # a rig bouncing off a bump needs room
            kind = kinds[k % len(kinds)]
            w, ht, l = self.HURDLE[kind]
            p, h, _ = at_arc(self.route, s)
            off = CLEAR + w / 2 + slack
            c = add(p, right(h), off * side)
            in_traffic = any(rects_overlap((c, h, w, l), t) for t in getattr(self, "traffic_rects", []))
            if not in_traffic and self.free(c, h, w, l, CLEAR + slack * 0.5, gap=0.5):
                out.append({"kind": kind, "x": rnd(c[0], 2), "z": rnd(c[1], 2), "heading": rnd(h), "width": w, "height": ht,
                            "length": l})
                self.solids.append((c, h, w, l))
                side = -side
        if out:
            self.out["hurdles"] = out

    def beside(self, s, w, l, gap, side):
        """A zone beside the route at arc s, its near edge `gap` from the centreline."""
        p, h, _ = at_arc(self.route, s)
        c = add(p, right(h), (gap + w / 2) * side)
        return c, h

    def zone(self, c, h, w, l):
        return {"x": rnd(c[0]), "z": rnd(c[1]), "heading": rnd(h), "width": rnd(w), "length": rnd(l)}

    def ponds(self, count, gap):
        out = []
        arcs = self.tow_arcs(count * 2, lo=dist(self.route[0], self.approach[1]) + 6, corner=18, phase=0.3)
        side = 1 if self.n % 2 else -1
        for s in arcs:
            if len(out) >= count:
                break
            w, l = self.rng.uniform(9, 18), self.rng.uniform(14, 26)
            for shift, sd in ((0, side), (0, -side), (12, side), (-12, side), (12, -side), (-12, -side)):
                c, h = self.beside(s + shift, w, l, gap, sd)
                if self.free(c, h, w, l, gap - 0.1, gap=2):
                    out.append(self.zone(c, h, w, l))
                    self.solids.append((c, h, w, l))
                    side = -sd
                    break
        return out

    # --- each mode's own features
    def place_hill(self):
        d = self.d
        water = self.ponds(d.get("water", 1), CLEAR + self.lerp(3, 1.8))
        if water:
            self.out["water"] = water
        if d.get("slide"):
            s = length(self.route) * d["slide"]
            s = self.tow_arcs(1, lo=s - 30, hi=length(self.route) - s - 30)[0]
            p, h, _ = at_arc(self.route, s)
            side = d.get("slide_side", 1)
            self.out["landslide"] = {
                "trigger": self.zone(add(p, fwd(h), -14), h, self.road_width, 6),
                "stones": {"x": rnd(add(p, right(h), side * (self.road_width / 2 + 9))[0]),
                           "z": rnd(add(p, right(h), side * (self.road_width / 2 + 9))[1]),
                           "count": int(round(self.lerp(5, 10))), "spread": 3, "height": 8},
            }
            # the bank the stones come down
            bank = add(p, right(h), side * (self.road_width / 2 + 20))
            self.out["terrain"].setdefault("hills", []).append({"x": rnd(bank[0]), "z": rnd(bank[1]), "radius": 16,
                                                                "height": 9})

    def place_offroad(self):
        d = self.d
        water = self.ponds(d.get("water", 2), CLEAR + self.lerp(2.8, 1.6))
        if water:
            self.out["water"] = water
        mud = []
        arcs = self.tow_arcs(d.get("mud", 3), corner=4, phase=0.15)
        side = -1
        for s in arcs:
            w, l = self.rng.uniform(9, 14), self.rng.uniform(12, 22)
            p, h, _ = at_arc(self.route, s)
            c = add(p, right(h), side * w * 0.25)
            mud.append(self.zone(c, h + self.rng.uniform(-15, 15), w, l))
            side = -side
        if mud:
            self.out["mud"] = mud

    def place_bumpy(self):
        d = self.d
        kinds = d.get("bumps_seq", ["bump", "ramp", "bump", "rut"])
        n = d.get("bumps", int(round(self.lerp(8, 18))))
        arcs = sorted(self.tow_arcs(n, lo=dist(self.route[0], self.approach[1]) + 10, corner=14))
        # a bus sits low between its axles: its course is gentler
        low = 0.65 if d["load"] == "bus" else 1.0
        gates = getattr(self, "gate_arcs", [])
        out = []
        self.bump_arcs = []
        for k, s in enumerate(arcs):
            if any(abs(s - g) < 8 for g in gates):
                continue
            kind = kinds[k % len(kinds)]
            p, h, _ = at_arc(self.route, s)
            self.bump_arcs.append(s)
            if kind == "bump":
                b = {"width": self.road_width, "length": 3.5 / low, "height": round(self.lerp(0.25, 0.34) * low, 2)}
            elif kind == "ramp":
                b = {"width": self.road_width, "length": 11, "height": round(self.lerp(0.5, 0.9), 2)}
            else:
                b = {"width": 3, "length": round(self.lerp(10, 18)), "height": round(self.lerp(0.08, 0.12), 2)}
            out.append(dict({"kind": kind, "x": rnd(p[0]), "z": rnd(p[1]), "heading": rnd(h)}, **b))
        self.out["bumps"] = out

    def place_city(self):
        """Blocks of houses along both sides of every street of the route; traffic up and down streets."""
        d = self.d
        half = self.road_width / 2
        buildings = []
        for i in range(len(self.route) - 1):
            a, b = self.route[i], self.route[i + 1]
            h = heading_of(a, b)
            seg = dist(a, b)
            for side, row in ((-1, 0), (1, 0), (-1, 1), (1, 1)):  # the street's houses, then a row behind them
                s = -10.0
                while s < seg + 10:
                    w = self.rng.uniform(10, 22)
                    depth = self.rng.uniform(12, 20)
                    c = add(add(a, fwd(h), s + w / 2), right(h), side * (half + 2.5 + depth / 2 + row * 26))
                    # the inside of a bend stays open: the load swings wide of the tractor's path there
                    bend = 15 if d["load"] == "bus" else 12
                    clear_of_bends = all(rect_poly_dist(c, h, depth, w, [v, v]) > bend for v in self.route[1:-1])
                    if clear_of_bends and self.free(c, h, depth, w, half + 2.0, gap=3.0, walk_clear=1.0):
                        height = self.rng.uniform(6, 16)
                        buildings.append({"x": rnd(c[0]), "z": rnd(c[1]), "heading": rnd(h), "width": rnd(depth),
                                          "height": rnd(height), "length": rnd(w)})
                        self.solids.append((c, h, depth, w))
                    s += w + self.rng.uniform(3, 7)
        self.out["buildings"] = buildings
        # traffic: a car (or the bus) up one lane of a street and back down the other
        traffic = []
        # its stretch of street: the longest part of a leg between corners and gates (the gates' arms
        # are closed until the player tows through), kept 6 m from either; a level where the load swings
        # wide round its corners keeps its loops further off them ("traffic_corner": metres from a corner,
        # or one such figure a loop, longest stretch first)
        arcs = self.arcs()
        stretches = []
        for i in range(1, len(self.route) - 2):
            cuts = [arcs[i]] + sorted(g for g in self.gate_arcs if arcs[i] < g < arcs[i + 1]) + [arcs[i + 1]]
            for lo, hi in zip(cuts, cuts[1:]):
                if hi - lo - 12 >= 18:
                    stretches.append((hi - lo, lo, hi, lo == arcs[i], hi == arcs[i + 1]))
        stretches.sort(reverse=True)
        n = d.get("traffic", 1)
        corner = d.get("traffic_corner", 6)
        corners = corner if isinstance(corner, list) else [corner] * n
        self.traffic_rects = []
        for k, (_, lo, hi, lo_corner, hi_corner) in enumerate(stretches[:n]):
            lo += corners[k] if lo_corner else 6
            hi -= corners[k] if hi_corner else 6
            a2, h, _ = at_arc(self.route, lo)
            b2, _, _ = at_arc(self.route, hi)
            lane = 4.0
            loop = [add(a2, right(h), lane), add(b2, right(h), lane), add(b2, right(h), -lane), add(a2, right(h), -lane)]
            kind = "bus" if d.get("traffic_bus") and k == 0 else "car"
            traffic.append({"kind": kind, "speed": rnd(self.lerp(3.5, 6.0)),
                            "points": [[rnd(p[0]), rnd(p[1])] for p in loop]})
            # where the vehicle drives, with its width and a little room: no hurdle stands there
            self.traffic_rects.append((add(a2, sub(b2, a2), 0.5), h, 2 * lane + 4, hi - lo + 8))
        if traffic:
            self.out["traffic"] = traffic

    # --- scenery: trees along the way and about the land, stones, fences by the bay
    def scenery(self):
        mode = self.mode
        trees, stones = [], []
        total = length(self.route)
        step = {"city": 16, "hill": 11, "offroad": 9, "bumpy": 12}[mode]
        s = 0.0
        side = 1
        # the yard stays open: the intro's camera circles the load and the tractor there
        yard = [self.load, self.hitch, self.tractor, self.on_foot]
        open_yard = lambda c: min(dist(c, p) for p in yard) > 22
        while s < total:
            p, h, _ = at_arc(self.route, s)
            off = self.road_width / 2 + (1.8 if mode == "city" else self.rng.uniform(3, 9))
            c = add(p, right(h), off * side)
            if open_yard(c) and self.free(c, 0, 1.2, 1.2, CLEAR + 1.5, gap=1.0):
                trees.append([rnd(c[0]), rnd(c[1]), rnd(self.rng.uniform(6, 10) if mode != "city" else 6)])
                self.solids.append((c, 0, 1.2, 1.2))
            side = -side
            s += step * self.rng.uniform(0.7, 1.3)
        if mode != "city":
            for _ in range(self.d.get("forest", 40)):
                c = (self.rng.uniform(-self.half + 6, self.half - 6), self.rng.uniform(-self.half + 6, self.half - 6))
                if poly_dist(c, self.route) > 12 and open_yard(c) and self.free(c, 0, 1.2, 1.2, 8, gap=1.0):
                    trees.append([rnd(c[0]), rnd(c[1]), rnd(self.rng.uniform(7, 12))])
                    self.solids.append((c, 0, 1.2, 1.2))
            for _ in range(12):
                s = self.rng.uniform(0, total)
                p, h, _ = at_arc(self.route, s)
                c = add(p, right(h), self.rng.choice([-1, 1]) * (self.road_width / 2 + self.rng.uniform(2, 6)))
                if poly_dist(c, self.route) > self.road_width / 2 + 1.5:
                    stones.append([rnd(c[0]), rnd(c[1]), rnd(self.rng.uniform(0.4, 1.1))])
        dec = {"trees": trees}
        # fences either side of the bay
        fences = []
        for side in (-1, 1):
            c = add(self.bay, right(self.h_end), side * (self.bay_w / 2 + 1.2))
            fences.append({"x": rnd(c[0]), "z": rnd(c[1]), "heading": rnd(self.h_end), "length": self.bay_l})
        dec["fences"] = fences
        if stones:
            dec["stones"] = stones
        self.out["decoration"] = dec


# --- the designs: per mode, levels 3..15
# legs: (turn in degrees, relative length) after the yard leg. The legs are scaled to the countdown.
DESIGNS = {
    "hill": {
        3: dict(text="Climb the wet hill road with the tipper and bring it to the quarry yard", load="tipper", mass=1400,
                heading=0, legs=[(25, 1), (-35, 1), (10, 1)], gates=1, water=1),
        4: dict(text="Tow the hay trailer over the hill by night, headlights on, to the barn", load="hay", mass=1300,
                heading=90, legs=[(-20, 1), (30, 1.2), (-15, 0.8)], gates=1, cargo=2, road=9, slack=1.6),
        5: dict(text="Haul the flatbed up the switchback, past the rock slide, to the top farm", load="flatbed", mass=1500,
                heading=-45, legs=[(60, 1), (-70, 1), (50, 1)], gates=2, slide=0.45, cargo=3),
        6: dict(text="Bring the tanker of milk through the snow over the ridge to the dairy", load="tanker", mass=2200,
                heading=180, legs=[(-30, 1.1), (40, 1), (-25, 0.9)], gates=2),
        7: dict(text="Pull the log trailer down the rainy valley road to the sawmill", load="logs", mass=2400,
                heading=45, legs=[(-40, 1), (30, 1), (-30, 1.2), (35, 0.8)], gates=2, climbs=[1, -1, -1]),
        8: dict(text="Night run: take the stalled car over the pass to the village garage", load="car", mass=1300,
                heading=-90, legs=[(35, 1), (-45, 1), (30, 1)], gates=2, road=9, slide=0.5, slide_side=-1),
        # The long climbs of 9 and 12 are gentler than the mode's rise, so the bales and the crates
        # stay on the deck all the way up.
        9: dict(text="Tow the loaded hay trailer up the long climb without dropping a bale", load="hay", mass=1800,
                heading=0, legs=[(-50, 1), (60, 1), (-55, 1), (40, 1)], gates=3, cargo=4, grade=5.6),
        10: dict(text="Haul the full tipper over the snowy col, the slide is loose above the road", load="tipper", mass=2600,
                 heading=135, legs=[(30, 1), (-40, 1.2), (35, 1), (-20, 0.8)], gates=3, slide=0.35),
        11: dict(text="Bring the tanker down the mountain in the rain, slow on the bends", load="tanker", mass=3000,
                 heading=-135, legs=[(45, 1), (-60, 1), (55, 1), (-40, 1)], gates=3, climbs=[-1, 1, -1], water=2),
        12: dict(text="By headlight, tow the flatbed of crates across the high road to the market", load="flatbed",
                 mass=2400, heading=90, legs=[(-30, 0.7), (55, 1.3), (-70, 0.8), (35, 1.2)], gates=3, cargo=5, road=9,
                 grade=6.6),
        13: dict(text="Pull the broken bus over the mountain to the town depot", load="bus", mass=5500, heading=0, grade=7,
                 legs=[(35, 1), (-50, 1), (40, 1.1), (-30, 0.9)], gates=4, road=10, slide=0.6),
        # Two climbs to the pass and one band down to the mill, with three crates on the logs.
        14: dict(text="Snow on the pass: drag the log trailer up and over to the mill", load="logs", mass=3400,
                 heading=-60, legs=[(50, 1), (-65, 1), (55, 1), (-45, 1), (30, 0.7)], gates=4, slide=0.4, cargo=3,
                 climbs=[1, 1, -1]),
        15: dict(text="The great climb: tow the heavy tanker over both ridges to the summit farm", load="tanker",
                 mass=3200, grade=8, heading=30, legs=[(-45, 1), (60, 1), (-60, 1), (50, 1), (-35, 1)], gates=5,
                 climbs=[1, -1, 1, 1], slide=0.55, water=2),
    },
    "offroad": {
        3: dict(text="Cross the wet meadow with the flatbed, round the ponds, to the shed", load="flatbed", mass=1200,
                heading=0, legs=[(30, 1), (-40, 1), (20, 1)], gates=1, water=2, mud=2),
        4: dict(text="Find the track by night and bring the tipper out of the pit to the farm", load="tipper", mass=1500,
                heading=-90, legs=[(40, 1), (-30, 1)], gates=1, road=8, slack=1.6, mud=2),
        5: dict(text="Drag the log trailer through the snowy wood, keep out of the frozen pond", load="logs", mass=1900,
                heading=45, legs=[(-35, 1), (45, 1), (-30, 1)], gates=2, water=2),
        6: dict(text="Haul the hay over the muddy fields in the rain without losing a bale", load="hay", mass=1600,
                heading=180, legs=[(50, 1), (-60, 1), (30, 1)], gates=2, cargo=3, mud=4),
        7: dict(text="Pull the stuck car out of the marsh along the dry ridges to the lane", load="car", mass=1300,
                heading=90, legs=[(-45, 1), (35, 1), (-40, 1), (30, 1)], gates=2, water=3, mud=3),
        8: dict(text="Night on the moor: bring the tanker round the bogs to the pump house", load="tanker", mass=2400,
                heading=-45, legs=[(40, 1), (-50, 1), (35, 1)], gates=2, road=8, water=2, mud=3),
        9: dict(text="Through the snowdrifts with the tipper full of stone, over the rough hill", load="tipper",
                mass=2600, heading=0, legs=[(-60, 1), (70, 1), (-50, 1)], gates=3, water=2, mud=3),
        10: dict(text="Rain on the clay: tow the flatbed of crates across the ford country", load="flatbed", mass=2200,
                 heading=135, legs=[(-40, 1), (55, 1), (-50, 1), (30, 1)], gates=3, cargo=4, water=3, mud=4),
        11: dict(text="Bring the log trailer down the rough quarry track past the flooded pits", load="logs",
                 mass=3000, heading=-120, legs=[(50, 1), (-45, 1), (60, 1), (-40, 1)], gates=3, water=3, mud=3),
        12: dict(text="By headlight, tow the hay trailer over the broken moor to the far farm", load="hay", mass=2600,
                 heading=60, legs=[(-50, 1), (45, 1), (-55, 1), (35, 1)], gates=3, cargo=4, road=8, water=2, mud=4),
        13: dict(text="Snowbound: drag the broken bus along the forest track to the road", load="bus", mass=5500,
                 heading=-30, legs=[(35, 1), (-45, 1), (40, 1)], gates=3, road=9, water=2, mud=3),
        14: dict(text="Haul the tanker across the drowned valley in the rain, pond after pond", load="tanker",
                 mass=3400, heading=100, legs=[(-55, 1), (60, 1), (-65, 1), (55, 1), (-30, 1)], gates=4, water=4, mud=5),
        # The heaviest logs climb gently (about 5 degrees), or they roll off the deck.
        15: dict(text="The long crossing: the heaviest logs over mud, rough ground and water", load="logs", mass=4000,
                 heading=-150, legs=[(45, 1), (-60, 1), (55, 1), (-50, 1), (40, 1)], gates=5, cargo=4, water=4,
                 mud=6, road=8, grade=5.12),
    },
    "city": {
        3: dict(text="Tow the flatbed through the market streets to the loading bay", load="flatbed", mass=1100,
                heading=0, legs=[(90, 1), (-90, 1)], gates=1, traffic=1),
        4: dict(text="Rain in town: bring the broken car round two corners to the garage", load="car", mass=1300,
                heading=90, legs=[(-90, 1), (90, 0.8), (90, 0.6)], gates=1, traffic=1),
        5: dict(text="Take the tipper of rubble across the old town to the builder's yard", load="tipper", mass=1500,
                heading=180, legs=[(90, 1), (-90, 1), (-90, 0.6)], gates=2, traffic=1, cargo=2),
        6: dict(text="Tow the tanker through the rainy streets to the filling station", load="tanker", mass=2000,
                heading=-90, legs=[(-90, 1), (90, 1), (-90, 0.7)], gates=2, traffic=2),
        7: dict(text="Deliver the hay bales to the city farm show, mind the traffic", load="hay", mass=1400, heading=0,
                legs=[(-90, 0.8), (90, 1), (90, 0.8), (-90, 0.6)], gates=2, traffic=2, cargo=3),
        8: dict(text="The bus broke down in the rain: tow it round the ring road to the depot", load="bus", mass=3600,
                heading=90, legs=[(90, 1), (-90, 1)], gates=2, traffic=1, road=15, bay_w=5.0, hurdle_corner=24),
        9: dict(text="Bring the log trailer through the narrow lanes to the timber yard", load="logs", mass=2200,
                heading=180, legs=[(-90, 1), (-90, 0.7), (90, 1), (90, 0.5)], gates=3, traffic=2),
        10: dict(text="Rush hour in the rain: tow the crashed car to the police yard", load="car", mass=1400,
                 heading=-90, legs=[(90, 1), (-90, 0.8), (90, 0.8), (-90, 0.6)], gates=3, traffic=3),
        11: dict(text="Tow the tipper through the busy centre into the tight builder's yard",
                 load="tipper", mass=2400, heading=0, legs=[(90, 0.7), (-90, 1), (-90, 0.7), (90, 0.7)], gates=3,
                 traffic=3, cargo=3),
        12: dict(text="Tow the city bus through the wet streets, the bus lane is busy", load="bus", mass=3000,
                 heading=90, legs=[(-90, 1), (90, 1), (90, 0.6)], gates=3, traffic=2, traffic_bus=True, road=15,
                 bay_w=4.8),
        13: dict(text="Haul the tanker past the patrolling cars to the hospital's boiler house", load="tanker",
                 mass=2800, heading=180, legs=[(90, 0.8), (-90, 0.8), (-90, 0.8), (90, 0.8), (-90, 0.5)], gates=4,
                 traffic=3),
        # The flatbed swings wide round these corners: the patrolling cars keep to the straights.
        14: dict(text="In the rain, bring the flatbed of glass through the old quarter to the bay", load="flatbed",
                 mass=2200, heading=-90, legs=[(-90, 0.8), (90, 0.9), (-90, 0.6), (90, 0.8), (90, 0.5)], gates=4,
                 traffic=3, cargo=5, traffic_corner=[14, 14, 15]),
        15: dict(text="Tow the broken bus across the whole city to the depot, past the traffic", load="bus",
                 mass=7000, heading=0, legs=[(90, 1), (-90, 1), (-90, 0.8), (90, 1), (90, 0.6), (-90, 0.5)], gates=5,
                 traffic=4, traffic_bus=True, road=15, bay_w=4.6, hurdle_corner=24),
    },
    "bumpy": {
        3: dict(text="Tow the hay trailer over the humps to the barn without losing a bale", load="hay", mass=1200,
                heading=0, legs=[(30, 1), (-30, 1)], gates=1, cargo=2),
        4: dict(text="Take the tipper over the ramps of the old test track", load="tipper", mass=1500, heading=90,
                legs=[(-40, 1), (40, 1), (20, 0.5)], gates=1, bumps_seq=["ramp", "bump"]),
        5: dict(text="Bring the car across the ruts and bumps of the broken lane", load="car", mass=1200, heading=180,
                legs=[(45, 1), (-45, 1)], gates=2, bumps_seq=["rut", "bump", "rut", "ramp"]),
        6: dict(text="Haul the flatbed of crates over every hump to the store, gently", load="flatbed", mass=1600,
                heading=-90, legs=[(-30, 1), (50, 1), (-30, 0.7)], gates=2, cargo=4),
        7: dict(text="Drive the log trailer along the rutted forest road to the mill", load="logs", mass=2200, heading=45,
                legs=[(-45, 1), (30, 1), (20, 0.6)], gates=2, bumps_seq=["rut", "rut", "bump"]),
        8: dict(text="Tow the tanker over the speed humps of the long farm road", load="tanker", mass=2400,
                heading=-45, legs=[(45, 1), (-30, 1), (-20, 1)], gates=2, bumps_seq=["bump", "bump", "ramp"]),
        9: dict(text="Take the bus over the ramps to the coach yard, slowly", load="bus", mass=3600, heading=0,
                legs=[(-35, 1), (35, 1)], gates=3, road=9, bay_w=5.0, bumps_seq=["bump"]),
        10: dict(text="Hay over the rough course: humps, ruts and ramps to the far barn", load="hay", mass=1900,
                 heading=120, legs=[(40, 1), (-60, 1), (40, 1)], gates=3, cargo=4),
        11: dict(text="Bring the full tipper across the broken quarry road", load="tipper", mass=2800, heading=-120,
                 legs=[(50, 1), (-40, 1), (-30, 1)], gates=3, bumps_seq=["ramp", "rut", "bump", "ramp"]),
        12: dict(text="Tow the wrecked car over the bumps and ruts to the scrapyard", load="car", mass=1500,
                 heading=60, legs=[(-50, 1), (40, 1), (40, 0.7)], gates=3),
        13: dict(text="The tanker over the high ramps of the hill course", load="tanker", mass=3200, heading=-30,
                 legs=[(45, 1), (-50, 1), (30, 1)], gates=4, bumps_seq=["ramp", "bump", "ramp", "rut"]),
        14: dict(text="Logs over every rut and hump of the old mill track", load="logs", mass=3500, heading=150,
                 legs=[(-40, 1), (50, 1), (-45, 1), (30, 0.6)], gates=4, cargo=3),
        15: dict(text="The full course: tow the crates over every bump, ramp and rut to the finish", load="flatbed",
                 mass=3000, heading=-75, legs=[(40, 1), (-55, 1), (50, 1), (-40, 1)], gates=5, cargo=6),
    },
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--content-dir", default=os.path.join(here, "..", "..", "content"))
    ap.add_argument("--only", default="", help="MODE or MODE/N")
    ap.add_argument("--check", action="store_true",
                    help="write nothing into the content directory: name each level file there that differs")
    args = ap.parse_args()
    if args.check:
        with tempfile.TemporaryDirectory(prefix="levelgen-") as scratch:
            return check(write_levels(scratch, args.only), args.content_dir)
    write_levels(args.content_dir, args.only)
    return 0


def write_levels(content_dir, only):
    """Writes the designed levels under content_dir; returns their paths below it."""
    written = []
    for mode, levels in DESIGNS.items():
        for n, design in sorted(levels.items()):
            if only and only not in (mode, "%s/%d" % (mode, n)):
                continue
            level = Level(mode, n, design).build()
            name = os.path.join("levels", mode, "%02d.json" % n)
            path = os.path.join(content_dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(dump(level))
            written.append((name, path))
    return written


def check(written, content_dir):
    """Compares each written level with its file in content_dir, byte for byte."""
    differ = 0
    for name, path in written:
        shipped = os.path.join(content_dir, name)
        with open(path, "rb") as f:
            want = f.read()
        try:
            with open(shipped, "rb") as f:
                have = f.read()
        except OSError as e:
            print("%s: cannot be read (%s)" % (shipped, e.strerror))
            differ += 1
            continue
        if have != want:
            # the first line that differs, so the designer sees which part of the level was changed
            lines_have, lines_want = have.splitlines(), want.splitlines()
            k = next((i for i, (a, b) in enumerate(zip(lines_have, lines_want)) if a != b),
                     min(len(lines_have), len(lines_want)))
            print("%s: differs from what the design writes, from line %d" % (shipped, k + 1))
            differ += 1
    print("%d of %d level files differ from their designs" % (differ, len(written)))
    return 1 if differ or not written else 0


def dump(level):
    """JSON with one line per object or point list, as the hand-written levels have it."""
    def inline(v):
        return json.dumps(v, separators=(", ", ": "))

    lines = ["{"]
    items = list(level.items())
    for k, (key, v) in enumerate(items):
        comma = "," if k + 1 < len(items) else ""
        if isinstance(v, list) and v and isinstance(v[0], dict):
            lines.append('  "%s": [' % key)
            lines += ["    %s%s" % (inline(e), "," if i + 1 < len(v) else "") for i, e in enumerate(v)]
            lines.append("  ]" + comma)
        elif isinstance(v, dict) and key in ("route", "decoration", "terrain"):
            lines.append('  "%s": {' % key)
            sub = list(v.items())
            lines += ['    "%s": %s%s' % (sk, inline(sv), "," if i + 1 < len(sub) else "") for i, (sk, sv) in enumerate(sub)]
            lines.append("  }" + comma)
        else:
            lines.append('  "%s": %s%s' % (key, inline(v), comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
