#!/usr/bin/env python3
"""Draws the gameplay scene's sprites (HUD icons, button faces, panels, promotion pictures) and
writes them as PNG files under content/sprites/game/. Standard library only: shapes are signed
distance functions sampled per pixel with a one-pixel soft edge, and the PNG writer is
tools/imagegen/pngwriter.py. Run from anywhere: python3 tools/sprites/make_game_sprites.py [OUT_DIR]"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "imagegen"))
from pngwriter import to_byte, write_png  # noqa: E402  (shared with the texture generator)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, sdf, color, feather=1.0):
        """Paints colour (r, g, b, a in 0..1, or a function of (x, y)) where sdf(x, y) < 0."""
        for y in range(self.h):
            for x in range(self.w):
                cx, cy = x + 0.5, y + 0.5
                d = sdf(cx, cy)
                if d >= feather:
                    continue
                cover = min(1.0, max(0.0, 0.5 - d / (2.0 * feather)))
                if cover <= 0.0:
                    continue
                c = color(cx, cy) if callable(color) else color
                a = c[3] * cover
                p = self.px[y * self.w + x]
                out_a = a + p[3] * (1.0 - a)
                if out_a <= 0.0:
                    continue
                for i in range(3):
                    p[i] = (c[i] * a + p[i] * p[3] * (1.0 - a)) / out_a
                p[3] = out_a

    def save(self, path):
        data = bytearray()
        for p in self.px:
            data += bytes(to_byte(v) for v in p)
        write_png(path, self.w, self.h, data)


# --- shapes (signed distance, negative inside) ---

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, t):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - t / 2.0


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def segment(ax, ay, bx, by, t):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - t / 2.0
    return f


def polygon(points):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            d = min(d, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -d if inside else d
    return f


def arc(cx, cy, r, t, a0, a1):
    """A ring between angles a0..a1 (degrees, 0 = right, counter-clockwise on screen)."""
    ring_f = ring(cx, cy, r, t)

    def f(x, y):
        ang = math.degrees(math.atan2(-(y - cy), x - cx))
        if a0 <= ang <= a1:
            return ring_f(x, y)
        ends = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))) for a in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - t / 2.0
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def vgradient(top, bottom, h):
    def c(x, y):
        t = y / h
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
    return c


WHITE = (1, 1, 1, 1)
DARK = (0.12, 0.13, 0.17, 1)
ORANGE = (0.98, 0.58, 0.12, 1)
RED = (0.9, 0.2, 0.18, 1)
GREEN = (0.2, 0.78, 0.35, 1)
BLUE = (0.2, 0.55, 0.95, 1)
GOLD = (1.0, 0.8, 0.15, 1)


def round_button(c, face):
    s = c.w
    c.fill(circle(s / 2, s / 2 + 3, s / 2 - 4), (0, 0, 0, 0.35))
    c.fill(circle(s / 2, s / 2, s / 2 - 4), face)
    c.fill(ring(s / 2, s / 2, s / 2 - 6, 3), (1, 1, 1, 0.35))


def speaker(c, color):
    s = c.w
    c.fill(polygon([(0.22 * s, 0.40 * s), (0.36 * s, 0.40 * s), (0.54 * s, 0.24 * s), (0.54 * s, 0.76 * s),
                    (0.36 * s, 0.60 * s), (0.22 * s, 0.60 * s)]), color)


def sound_on(out):
    c = Canvas(128, 128)
    round_button(c, BLUE)
    speaker(c, WHITE)
    c.fill(arc(0.54 * 128, 64, 16, 7, -50, 50), WHITE)
    c.fill(arc(0.54 * 128, 64, 30, 7, -50, 50), WHITE)
    c.save(os.path.join(out, "sound_on.png"))


def sound_off(out):
    c = Canvas(128, 128)
    round_button(c, (0.45, 0.48, 0.55, 1))
    speaker(c, WHITE)
    c.fill(segment(80, 50, 104, 78, 8), RED)
    c.fill(segment(104, 50, 80, 78, 8), RED)
    c.save(os.path.join(out, "sound_off.png"))


def icon(out, name, face, draw):
    c = Canvas(128, 128)
    round_button(c, face)
    draw(c)
    c.save(os.path.join(out, name + ".png"))


def draw_pause(c):
    c.fill(rounded_rect(44, 36, 58, 92, 3), WHITE)
    c.fill(rounded_rect(70, 36, 84, 92, 3), WHITE)


def draw_play(c):
    c.fill(polygon([(50, 36), (92, 64), (50, 92)]), WHITE)


def draw_next(c):
    c.fill(polygon([(40, 38), (70, 64), (40, 90)]), WHITE)
    c.fill(polygon([(64, 38), (94, 64), (64, 90)]), WHITE)


def draw_replay(c):
    c.fill(arc(64, 66, 26, 10, -200, 110), WHITE)
    c.fill(polygon([(62, 24), (82, 40), (60, 54)]), WHITE)


def draw_home(c):
    c.fill(polygon([(64, 28), (98, 60), (30, 60)]), WHITE)
    c.fill(rounded_rect(38, 56, 90, 96, 3), WHITE)
    c.fill(rounded_rect(56, 72, 72, 97, 2), (0.15, 0.5, 0.3, 1))


def draw_settings(c):
    teeth = []
    for i in range(16):
        a = math.radians(i * 22.5)
        r = 38 if i % 2 == 0 else 30
        teeth.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
    c.fill(polygon(teeth), WHITE)
    c.fill(circle(64, 64, 12), (0.45, 0.48, 0.55, 1))


def draw_video(c):
    c.fill(rounded_rect(30, 40, 82, 88, 8), WHITE)
    c.fill(polygon([(80, 56), (100, 42), (100, 86), (80, 72)]), WHITE)
    c.fill(polygon([(48, 52), (66, 64), (48, 76)]), GREEN)


def draw_close(c):
    c.fill(segment(42, 42, 86, 86, 12), WHITE)
    c.fill(segment(86, 42, 42, 86, 12), WHITE)


def draw_check(c):
    c.fill(union(segment(38, 66, 56, 84, 12), segment(56, 84, 92, 44, 12)), WHITE)


def draw_wheel(c):
    c.fill(ring(64, 64, 34, 10), WHITE)
    c.fill(circle(64, 64, 9), WHITE)
    c.fill(segment(32, 60, 96, 60, 8), WHITE)
    c.fill(segment(64, 64, 64, 96, 8), WHITE)


def draw_arrows(c):
    c.fill(polygon([(26, 64), (56, 40), (56, 88)]), WHITE)
    c.fill(polygon([(102, 64), (72, 40), (72, 88)]), WHITE)


def draw_left(c):
    c.fill(polygon([(34, 64), (78, 32), (78, 96)]), WHITE)


def draw_right(c):
    c.fill(polygon([(94, 64), (50, 32), (50, 96)]), WHITE)


def draw_handbrake(c):
    # The parking-brake sign: a P in a ring, with an arc each side.
    c.fill(ring(64, 64, 25, 7), WHITE)
    c.fill(arc(64, 64, 38, 7, 135, 180), WHITE)
    c.fill(arc(64, 64, 38, 7, -180, -135), WHITE)
    c.fill(arc(64, 64, 38, 7, -45, 45), WHITE)
    c.fill(segment(58, 52, 58, 77, 6), WHITE)
    c.fill(segment(58, 52, 65, 52, 6), WHITE)
    c.fill(segment(58, 65, 65, 65, 6), WHITE)
    c.fill(arc(65, 58.5, 6.5, 6, -90, 90), WHITE)


def pedal(out, name, face):
    c = Canvas(128, 160)
    c.fill(rounded_rect(14, 10, 114, 154, 22), (0, 0, 0, 0.35))
    c.fill(rounded_rect(14, 6, 114, 150, 22), face)
    for y in (40, 66, 92, 118):
        c.fill(rounded_rect(32, y, 96, y + 12, 5), (1, 1, 1, 0.55))
    c.save(os.path.join(out, name + ".png"))


def big_wheel(out):
    c = Canvas(256, 256)
    c.fill(ring(128, 128, 100, 30), (0.12, 0.13, 0.16, 0.92))
    c.fill(ring(128, 128, 100, 22), (0.28, 0.3, 0.36, 0.95))
    c.fill(circle(128, 128, 26), (0.28, 0.3, 0.36, 0.95))
    c.fill(segment(30, 120, 226, 120, 20), (0.28, 0.3, 0.36, 0.95))
    c.fill(segment(128, 128, 128, 226, 20), (0.28, 0.3, 0.36, 0.95))
    c.fill(rounded_rect(118, 18, 138, 44, 4), ORANGE)  # the top mark shows the turn
    c.save(os.path.join(out, "wheel.png"))


def coin(out):
    c = Canvas(64, 64)
    c.fill(circle(32, 34, 28), (0.55, 0.38, 0.05, 1))
    c.fill(circle(32, 31, 28), GOLD)
    c.fill(ring(32, 31, 20, 4), (0.85, 0.6, 0.08, 1))
    c.fill(rounded_rect(28, 19, 36, 43, 2), (0.85, 0.6, 0.08, 1))
    c.save(os.path.join(out, "coin.png"))


def panel(out):
    c = Canvas(256, 256)
    c.fill(rounded_rect(4, 8, 252, 254, 28), (0, 0, 0, 0.4))
    c.fill(rounded_rect(4, 4, 252, 250, 28), vgradient((0.16, 0.2, 0.3, 0.96), (0.08, 0.1, 0.16, 0.96), 256))
    edge = rounded_rect(10, 10, 246, 244, 24)
    c.fill(lambda x, y: abs(edge(x, y) + 1.5) - 1.5, (1, 1, 1, 0.15))
    c.save(os.path.join(out, "panel.png"))


def bar(out):
    c = Canvas(256, 32)
    c.fill(rounded_rect(0, 0, 256, 32, 14), vgradient((0.45, 0.95, 0.45, 1), (0.15, 0.6, 0.2, 1), 32))
    c.save(os.path.join(out, "bar_fill.png"))
    c = Canvas(256, 32)
    c.fill(rounded_rect(0, 0, 256, 32, 14), (0.05, 0.06, 0.08, 0.85))
    c.save(os.path.join(out, "bar_back.png"))


def car_side(c, x, y, s, body, glass=(0.75, 0.9, 1, 1)):
    """A side view of a sports car, nose to the right, wheels resting on y."""
    pts = [(-1.0, -0.25), (-0.95, -0.55), (-0.45, -0.62), (-0.2, -0.95), (0.35, -0.95), (0.62, -0.6),
           (1.0, -0.5), (1.05, -0.25)]
    c.fill(polygon([(x + px * s, y + py * s * 0.55) for px, py in pts]), body)
    c.fill(polygon([(x - 0.1 * s, y - 0.58 * s * 0.55 - 0.04 * s), (x - 0.02 * s, y - 0.9 * s * 0.55),
                    (x + 0.3 * s, y - 0.9 * s * 0.55), (x + 0.5 * s, y - 0.6 * s * 0.55)]), glass)
    for wx in (-0.6, 0.62):
        c.fill(circle(x + wx * s, y - 0.1 * s, 0.22 * s), (0.1, 0.1, 0.12, 1))
        c.fill(circle(x + wx * s, y - 0.1 * s, 0.1 * s), (0.75, 0.75, 0.8, 1))


def promotion(out, name, sky_top, sky_bottom, ground, car_color, scene):
    w, h = 256, 160
    c = Canvas(w, h)
    c.fill(rounded_rect(0, 0, w, h, 18), vgradient(sky_top, sky_bottom, h))
    scene(c, w, h, ground, car_color)
    edge = rounded_rect(0, 0, w, h, 18)
    c.fill(lambda x, y: abs(edge(x, y) + 2.5) - 2.5, (1, 1, 1, 0.9))
    c.save(os.path.join(out, name + ".png"))


def scene_ramp(c, w, h, ground, car_color):
    c.fill(circle(200, 40, 18), (1, 0.95, 0.7, 1))
    c.fill(polygon([(0, 125), (110, 125), (150, 95), (150, 160), (0, 160)]), ground)
    c.fill(polygon([(190, 135), (256, 135), (256, 160), (190, 160)]), ground)
    car_side(c, 175, 70, 30, car_color)
    for i in range(3):
        c.fill(segment(120 - i * 12, 70 + i * 9, 140 - i * 12, 70 + i * 9, 3), (1, 1, 1, 0.7))


def scene_loop(c, w, h, ground, car_color):
    c.fill(ring(128, 78, 48, 12), ground)
    c.fill(rounded_rect(0, 128, 256, 160, 0), ground)
    car_side(c, 128, 122, 26, car_color)
    for sx, sy in ((30, 30), (220, 24), (60, 60), (200, 70)):
        c.fill(circle(sx, sy, 3), (1, 1, 1, 0.9))


def scene_canyon(c, w, h, ground, car_color):
    c.fill(polygon([(0, 90), (70, 80), (90, 160), (0, 160)]), ground)
    c.fill(polygon([(170, 85), (256, 95), (256, 160), (160, 160)]), ground)
    c.fill(polygon([(90, 160), (160, 160), (125, 120)]), (0.3, 0.15, 0.1, 1))
    car_side(c, 128, 60, 28, car_color)
    c.fill(ring(128, 48, 46, 3), (1, 1, 1, 0.35))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content", "sprites", "game")
    os.makedirs(out, exist_ok=True)
    sound_on(out)
    sound_off(out)
    grey = (0.45, 0.48, 0.55, 1)
    icon(out, "pause", BLUE, draw_pause)
    icon(out, "resume", GREEN, draw_play)
    icon(out, "next", GREEN, draw_next)
    icon(out, "replay", ORANGE, draw_replay)
    icon(out, "menu", (0.15, 0.5, 0.3, 1), draw_home)
    icon(out, "settings", grey, draw_settings)
    icon(out, "video", ORANGE, draw_video)
    icon(out, "close", RED, draw_close)
    icon(out, "yes", GREEN, draw_check)
    icon(out, "steering", BLUE, draw_wheel)
    icon(out, "buttons", BLUE, draw_arrows)
    icon(out, "left", (0.2, 0.22, 0.28, 0.85), draw_left)
    icon(out, "right", (0.2, 0.22, 0.28, 0.85), draw_right)
    icon(out, "handbrake", ORANGE, draw_handbrake)
    pedal(out, "pedal_gas", (0.2, 0.7, 0.3, 0.9))
    pedal(out, "pedal_brake", (0.85, 0.25, 0.2, 0.9))
    big_wheel(out)
    coin(out)
    panel(out)
    bar(out)
    promotion(out, "promo_ramp", (0.35, 0.6, 0.95, 1), (0.8, 0.9, 1, 1), (0.3, 0.55, 0.25, 1), RED, scene_ramp)
    promotion(out, "promo_loop", (0.08, 0.05, 0.25, 1), (0.45, 0.2, 0.5, 1), (0.9, 0.5, 0.1, 1), BLUE, scene_loop)
    promotion(out, "promo_canyon", (0.95, 0.6, 0.3, 1), (1, 0.85, 0.6, 1), (0.6, 0.3, 0.15, 1), GREEN, scene_canyon)


if __name__ == "__main__":
    main()
