#!/usr/bin/env python3
"""Draws the front-end scenes' sprites (splash, main menu, level selection, showroom) and writes
them as PNG files under content/sprites/frontend/. Shares the shape and PNG helpers of
make_game_sprites.py, so both sets look alike; standard library only.
Run from anywhere: python3 tools/sprites/make_frontend_sprites.py [OUT_DIR]"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_game_sprites as g  # noqa: E402  (the shared helpers)

from make_game_sprites import (  # noqa: E402
    BLUE, DARK, GOLD, GREEN, ORANGE, RED, WHITE, Canvas, circle, polygon, ring, rounded_rect,
    segment, union, vgradient)

PURPLE = (0.55, 0.3, 0.85, 1)
GREY = (0.45, 0.48, 0.55, 1)


def shade(color, k):
    return tuple(min(1.0, c * k) for c in color[:3]) + (color[3],)


def pill(out, name, face, w=360, h=112):
    """A wide button face for a text label: drop shadow, gradient, a soft top highlight."""
    c = Canvas(w, h)
    c.fill(rounded_rect(4, 10, w - 4, h - 2, (h - 12) / 2), (0, 0, 0, 0.35))
    c.fill(rounded_rect(4, 4, w - 4, h - 8, (h - 12) / 2), vgradient(shade(face, 1.25), shade(face, 0.8), h))
    c.fill(rounded_rect(18, 10, w - 18, h / 2 - 2, (h / 2 - 12) / 2), (1, 1, 1, 0.18))
    edge = rounded_rect(4, 4, w - 4, h - 8, (h - 12) / 2)
    c.fill(lambda x, y: abs(edge(x, y) + 1.5) - 1.5, (1, 1, 1, 0.35))
    c.save(os.path.join(out, name + ".png"))


def background(out):
    """Evening sky over hills with a ramp road: the backdrop of the menu scenes. As wide as a
    19.5:9 phone; a 16:9 screen shows its middle 480 x 270 (the scenes keep its shape and crop its
    sides rather than stretch it)."""
    w, h = 585, 270
    ox = (w - 480) / 2  # the picture's middle 480 columns, where everything that matters is
    c = Canvas(w, h)
    c.fill(lambda x, y: -1.0, vgradient((0.07, 0.09, 0.22, 1), (0.93, 0.5, 0.3, 1), h))
    c.fill(circle(ox + 360, 170, 34), (1.0, 0.85, 0.55, 0.9))
    for sx, sy in ((-20, 50), (40, 30), (120, 18), (210, 42), (300, 22), (430, 36), (80, 70), (260, 64), (500, 60)):
        c.fill(circle(ox + sx, sy, 1.6), (1, 1, 1, 0.8))

    def hills(base, amp, freq, phase):
        return lambda x, y: (base - amp * math.sin((x - ox) * freq + phase)) - y
    c.fill(hills(200, 14, 0.018, 0.5), (0.2, 0.14, 0.28, 1))
    c.fill(hills(222, 10, 0.027, 2.0), (0.13, 0.1, 0.2, 1))
    # The road with a ramp and a car in the air above the gap.
    c.fill(polygon([(0, 240), (ox + 190, 240), (ox + 250, 212), (ox + 250, 270), (0, 270)]), (0.08, 0.08, 0.12, 1))
    c.fill(polygon([(ox + 330, 236), (w, 236), (w, 270), (ox + 330, 270)]), (0.08, 0.08, 0.12, 1))
    for x in range(10 - 36 * 2, 180, 36):
        c.fill(segment(ox + x, 252, ox + x + 18, 252, 3), (1, 0.85, 0.3, 0.9))
    g.car_side(c, ox + 292, 186, 26, RED)
    for i in range(3):
        c.fill(segment(ox + 232 - i * 14, 186 + i * 8, ox + 256 - i * 14, 186 + i * 8, 2.5), (1, 1, 1, 0.6))
    c.save(os.path.join(out, "background.png"))


def logo(out):
    """A round badge: a car leaping from a ramp."""
    s = 256
    c = Canvas(s, s)
    c.fill(circle(128, 134, 118), (0, 0, 0, 0.35))
    c.fill(circle(128, 128, 118), vgradient((0.25, 0.55, 0.98, 1), (0.1, 0.2, 0.55, 1), s))
    c.fill(ring(128, 128, 110, 8), GOLD)
    c.fill(polygon([(30, 196), (120, 196), (150, 166), (150, 210), (30, 210)]), DARK)
    c.fill(polygon([(176, 190), (226, 190), (226, 210), (176, 210)]), DARK)
    g.car_side(c, 168, 120, 42, ORANGE)
    for i in range(3):
        c.fill(segment(96 - i * 16, 112 + i * 14, 124 - i * 16, 112 + i * 14, 5), (1, 1, 1, 0.75))
    c.save(os.path.join(out, "logo.png"))


def round_icon(out, name, face, draw, s=160):
    c = Canvas(s, s)
    c.fill(circle(s / 2, s / 2 + 4, s / 2 - 5), (0, 0, 0, 0.35))
    c.fill(circle(s / 2, s / 2, s / 2 - 5), vgradient(shade(face, 1.2), shade(face, 0.8), s))
    c.fill(ring(s / 2, s / 2, s / 2 - 8, 4), (1, 1, 1, 0.35))
    draw(c, s)
    c.save(os.path.join(out, name + ".png"))


def draw_play(c, s):
    c.fill(polygon([(0.38 * s, 0.27 * s), (0.76 * s, 0.5 * s), (0.38 * s, 0.73 * s)]), WHITE)


def draw_star(c, s):
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = 0.34 * s if i % 2 == 0 else 0.15 * s
        pts.append((s / 2 + r * math.cos(a), s / 2 + 0.02 * s + r * math.sin(a)))
    c.fill(polygon(pts), GOLD)


def draw_grid(c, s):
    for gx in (0.3, 0.53):
        for gy in (0.3, 0.53):
            c.fill(rounded_rect(gx * s, gy * s, (gx + 0.17) * s, (gy + 0.17) * s, 0.03 * s), WHITE)


def draw_back(c, s):
    c.fill(polygon([(0.26 * s, 0.5 * s), (0.52 * s, 0.28 * s), (0.52 * s, 0.72 * s)]), WHITE)
    c.fill(rounded_rect(0.45 * s, 0.42 * s, 0.74 * s, 0.58 * s, 0.03 * s), WHITE)


def draw_info(c, s):
    c.fill(circle(s / 2, 0.3 * s, 0.06 * s), WHITE)
    c.fill(rounded_rect(0.44 * s, 0.42 * s, 0.56 * s, 0.74 * s, 0.03 * s), WHITE)


def draw_video_coins(c, s):
    c.fill(rounded_rect(0.2 * s, 0.3 * s, 0.6 * s, 0.62 * s, 0.05 * s), WHITE)
    c.fill(polygon([(0.58 * s, 0.4 * s), (0.76 * s, 0.3 * s), (0.76 * s, 0.62 * s), (0.58 * s, 0.52 * s)]), WHITE)
    c.fill(polygon([(0.34 * s, 0.37 * s), (0.48 * s, 0.46 * s), (0.34 * s, 0.55 * s)]), GREEN)
    c.fill(circle(0.7 * s, 0.7 * s, 0.15 * s), (0.55, 0.38, 0.05, 1))
    c.fill(circle(0.7 * s, 0.69 * s, 0.14 * s), GOLD)
    c.fill(rounded_rect(0.68 * s, 0.62 * s, 0.72 * s, 0.76 * s, 0.01 * s), (0.85, 0.6, 0.08, 1))


def arrow(out, name, right):
    """A big chevron for the showroom's arrows."""
    w, h = 140, 200
    c = Canvas(w, h)

    def pts(dx):
        p = [(40 + dx, 20), (110 + dx, 100), (40 + dx, 180)]
        return p if right else [(w - x, y) for x, y in p]
    shadow = union(segment(*pts(0)[0], *pts(0)[1], 34), segment(*pts(0)[1], *pts(0)[2], 34))
    c.fill(lambda x, y: shadow(x, y - 5), (0, 0, 0, 0.35))
    c.fill(union(segment(*pts(0)[0], *pts(0)[1], 34), segment(*pts(0)[1], *pts(0)[2], 34)), WHITE)
    c.fill(union(segment(*pts(0)[0], *pts(0)[1], 18), segment(*pts(0)[1], *pts(0)[2], 18)), ORANGE)
    c.save(os.path.join(out, name + ".png"))


def level_tile(out):
    s = 200
    c = Canvas(s, s)
    c.fill(rounded_rect(6, 14, s - 6, s - 2, 30), (0, 0, 0, 0.35))
    c.fill(rounded_rect(6, 6, s - 6, s - 10, 30), vgradient((0.35, 0.8, 0.45, 1), (0.12, 0.5, 0.25, 1), s))
    c.fill(rounded_rect(20, 14, s - 20, s / 2 - 10, 22), (1, 1, 1, 0.15))
    edge = rounded_rect(6, 6, s - 6, s - 10, 30)
    c.fill(lambda x, y: abs(edge(x, y) + 2) - 2, (1, 1, 1, 0.4))
    c.save(os.path.join(out, "level_tile.png"))


def lock(out):
    """The overlay of a locked level: the tile darkened and a small padlock in its lower right
    corner, clear of the level's number in the middle (where an open tile shows it too)."""
    s = 200
    c = Canvas(s, s)
    c.fill(rounded_rect(6, 6, s - 6, s - 10, 30), (0.05, 0.05, 0.08, 0.72))
    cx, top = 162, 153
    c.fill(g.arc(cx, top, 11, 5, 0, 180), (0.85, 0.85, 0.9, 1))
    c.fill(rounded_rect(cx - 18, top - 2, cx + 18, top + 25, 6), GOLD)
    c.fill(circle(cx, top + 9, 4), DARK)
    c.fill(rounded_rect(cx - 2, top + 9, cx + 2, top + 19, 2), DARK)
    c.save(os.path.join(out, "lock.png"))


def stat_icon(out, name, draw):
    s = 64
    c = Canvas(s, s)
    c.fill(circle(32, 32, 29), (1, 1, 1, 0.12))
    draw(c)
    c.save(os.path.join(out, name + ".png"))


def draw_speed(c):
    c.fill(g.arc(32, 38, 20, 6, 0, 180), WHITE)
    c.fill(segment(32, 38, 46, 24, 5), ORANGE)


def draw_handling(c):
    c.fill(ring(32, 32, 19, 6), WHITE)
    c.fill(segment(14, 30, 50, 30, 5), WHITE)
    c.fill(segment(32, 32, 32, 50, 5), WHITE)


def draw_accel(c):
    c.fill(polygon([(36, 8), (18, 36), (31, 36), (26, 56), (46, 26), (33, 26)]), GOLD)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(g.ROOT, "content", "sprites", "frontend")
    os.makedirs(out, exist_ok=True)
    background(out)
    logo(out)
    pill(out, "button_green", GREEN)
    pill(out, "button_blue", BLUE)
    pill(out, "button_orange", ORANGE)
    pill(out, "button_red", RED)
    pill(out, "button_grey", GREY)
    round_icon(out, "play", GREEN, draw_play, s=256)
    round_icon(out, "rate", PURPLE, draw_star)
    round_icon(out, "more", BLUE, draw_grid)
    round_icon(out, "back", GREY, draw_back, s=128)
    round_icon(out, "info", BLUE, draw_info, s=128)
    round_icon(out, "video_coins", ORANGE, draw_video_coins, s=128)
    arrow(out, "arrow_left", right=False)
    arrow(out, "arrow_right", right=True)
    level_tile(out)
    lock(out)
    stat_icon(out, "stat_speed", draw_speed)
    stat_icon(out, "stat_handling", draw_handling)
    stat_icon(out, "stat_accel", draw_accel)


if __name__ == "__main__":
    main()
