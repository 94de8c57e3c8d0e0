#!/usr/bin/env python3
"""Draws the course and world textures (asphalt with lane lines, kerbs on bends, ramp and landing
markings, beams, wall panels, checkpoint and finish banners with their words, the ground far
below) and writes them as PNG files under content/textures/course/, each with the settings file
the renderer reads beside it (wrap, mipmaps). Standard library only; the noise is a hashed value
noise, so the same script always draws the same pixels.
Run from anywhere: python3 tools/textures/make_course_textures.py [OUT_DIR]"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "imagegen"))
from pngwriter import write_png_rows  # noqa: E402  (shared with the sprite generators)


def write_settings(path, wrap="repeat", mipmaps=True):
    with open(path, "w") as f:
        f.write("# Written by tools/textures/make_course_textures.py.\n")
        f.write(f'wrap = "{wrap}"\nmipmaps = {"true" if mipmaps else "false"}\n')


# --- noise ------------------------------------------------------------------------------------

def hash2(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, period_x, period_y, seed):
    """Smooth noise in 0..1 that tiles every period (in lattice cells)."""
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(a, b):
        return hash2(a % period_x, b % period_y, seed)

    top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx
    bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx
    return top + (bottom - top) * sy


def fbm(u, v, cells_u, cells_v, seed, octaves=4):
    """Fractal noise over a tile: u, v in 0..1, `cells` lattice cells across the first octave."""
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        k = 2 ** o
        total += amp * value_noise(u * cells_u * k, v * cells_v * k, cells_u * k, cells_v * k, seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth_band(x, lo, hi, edge):
    """1 inside [lo, hi], 0 outside, with soft edges `edge` wide."""
    return max(0.0, min(1.0, (x - lo) / edge + 0.5)) * max(0.0, min(1.0, (hi - x) / edge + 0.5))


# --- a 5 x 7 pixel font for the banners ------------------------------------------------------

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    " ": ["00000"] * 7,
}


def text_mask(text, width, height, cell):
    """A coverage function (x, y) -> 0..1 of `text` centred in a width x height picture, each font
    pixel `cell` pixels square with rounded corners."""
    advance = 6 * cell
    total = len(text) * advance - cell
    x0 = (width - total) / 2.0
    y0 = (height - 7 * cell) / 2.0

    def mask(x, y):
        gx = (x - x0) / cell
        gy = (y - y0) / cell
        col = int(math.floor(gx))
        row = int(math.floor(gy))
        if row < 0 or row >= 7 or col < 0:
            return 0.0
        letter = col // 6
        if letter >= len(text):
            return 0.0
        c = col % 6
        if c >= 5:
            return 0.0
        if GLYPHS[text[letter]][row][c] != "1":
            return 0.0
        # Soften the pixel's edge by a fraction of a cell.
        fx, fy = gx - math.floor(gx), gy - math.floor(gy)
        e = min(fx, 1 - fx, fy, 1 - fy) * cell
        return max(0.0, min(1.0, e + 0.5))
    return mask


# --- the textures -----------------------------------------------------------------------------

def asphalt_base(u, v, seed=11):
    """Grey asphalt: coarse blotches, fine grain and light chips of aggregate."""
    blotch = fbm(u, v, 4, 8, seed, 3)
    grain = value_noise(u * 256, v * 512, 256, 512, seed + 9)
    chips = 1.0 if hash2(int(u * 256), int(v * 512), seed + 21) > 0.985 else 0.0
    g = 0.27 + 0.07 * blotch + 0.05 * (grain - 0.5) + 0.12 * chips
    # Darker lanes worn by tyres.
    wear = math.exp(-((u - 0.3) / 0.07) ** 2) + math.exp(-((u - 0.7) / 0.07) ** 2)
    g -= 0.025 * wear
    return (g, g * 1.01, g * 1.04)


def lane_lines(u, v, color):
    """Edge lines and a dashed centre line over asphalt colour `color`."""
    white = (0.92, 0.92, 0.88)
    edge = smooth_band(u, 0.035, 0.055, 0.004) + smooth_band(u, 0.945, 0.965, 0.004)
    dash = smooth_band(u, 0.492, 0.508, 0.004) * smooth_band(v, 0.05, 0.5, 0.01)
    line = min(1.0, edge + dash)
    # Paint is worn in places.
    line *= 0.75 + 0.25 * value_noise(u * 64, v * 128, 64, 128, 5)
    return mix(color, white, line)


def kerb(u, v, inner):
    """Red and white kerb blocks at both edges, 1 m long (8 to a tile), out to `inner` across."""
    side = u if u < 0.5 else 1.0 - u
    if side > inner:
        return None
    block = int(math.floor(v * 8)) % 2
    c = (0.82, 0.1, 0.08) if block == 0 else (0.94, 0.94, 0.92)
    # A rounded top: lighter at the middle of the kerb, darker at its inner edge.
    shade = 0.85 + 0.15 * math.sin(math.pi * side / inner)
    return tuple(x * shade for x in c)


def texture(name, w, h, fn, out, wrap="repeat"):
    rows = []
    for y in range(h):
        v = (y + 0.5) / h
        rows.append([fn((x + 0.5) / w, v) for x in range(w)])
    write_png_rows(os.path.join(out, name + ".png"), w, h, rows)
    write_settings(os.path.join(out, name + ".texture.toml"), wrap=wrap)


def draw_asphalt(u, v):
    return lane_lines(u, v, asphalt_base(u, v))


def draw_bend(u, v):
    k = kerb(u, v, 0.06)
    return k if k else lane_lines(u, v, asphalt_base(u, v, 17))


def draw_ramp(u, v):
    k = kerb(u, v, 0.05)
    if k:
        return k
    base = (0.95, 0.6, 0.12)
    n = fbm(u, v, 4, 8, 31, 3)
    base = tuple(c * (0.9 + 0.15 * n) for c in base)
    # Black chevrons pointing along the ramp, two to a tile.
    x = abs(u - 0.5) * 2.0  # 0 at the centre, 1 at the edge
    phase = (v * 2.0 + x * 0.45) % 1.0
    chevron = smooth_band(phase, 0.0, 0.22, 0.02) * smooth_band(x, -1, 0.82, 0.02)
    return mix(base, (0.08, 0.08, 0.09), chevron)


def draw_landing(u, v):
    k = kerb(u, v, 0.05)
    if k:
        return k
    c = asphalt_base(u, v, 23)
    white = (0.92, 0.92, 0.88)
    # Broad white bars across the landing every 2 m, and a yellow centre arrow band.
    bar = smooth_band((v * 4.0) % 1.0, 0.05, 0.22, 0.02) * smooth_band(u, 0.09, 0.91, 0.004)
    c = mix(c, white, bar * 0.9)
    yellow = smooth_band(u, 0.47, 0.53, 0.004) * smooth_band((v * 4.0) % 1.0, 0.35, 0.85, 0.02)
    return mix(c, (0.95, 0.78, 0.12), yellow)


def draw_beam(u, v):
    n = fbm(u, v, 2, 8, 41, 3)
    c = (0.86 + 0.06 * n, 0.85 + 0.06 * n, 0.8 + 0.06 * n)
    # Hazard stripes along both edges.
    side = min(u, 1.0 - u)
    if side < 0.12:
        stripe = int(math.floor(v * 16 + u * 4)) % 2
        c = (0.95, 0.75, 0.1) if stripe == 0 else (0.1, 0.1, 0.1)
    return c


def draw_wall(u, v):
    """A barrier seen from the side: u along (4 m a tile), v down. A wall 2.2 m high covers the
    middle of the picture, from v = 0.225 at its top to 0.775 at its foot."""
    n = fbm(u, v, 4, 4, 51, 3)
    concrete = (0.62 + 0.08 * n, 0.62 + 0.08 * n, 0.6 + 0.08 * n)
    # Red and white panels, 2 m each, between a white top band and a dark foot.
    panel = int(math.floor(u * 2)) % 2
    c = (0.8, 0.12, 0.1) if panel == 0 else (0.93, 0.93, 0.9)
    c = tuple(x * (0.92 + 0.1 * n) for x in c)
    if v < 0.29:
        c = (0.95, 0.95, 0.93)
    if v > 0.69:
        c = concrete
    # Seams between panels and a shadow line under the top band.
    seam = smooth_band((u * 2) % 1.0, -0.01, 0.01, 0.004) + smooth_band((u * 2) % 1.0, 0.99, 1.01, 0.004)
    c = tuple(x * (1 - 0.45 * min(1.0, seam)) for x in c)
    c = tuple(x * (1 - 0.35 * smooth_band(v, 0.29, 0.305, 0.004)) for x in c)
    return c


def banner(text, base, accent, checkered):
    w, h = 1024, 128
    mask = text_mask(text, w, h, 10)

    def draw(u, v):
        x, y = u * w, v * h
        c = base
        if checkered and (x < 200 or x > w - 200):
            c = (0.95, 0.95, 0.95) if (int(x // 32) + int(y // 32)) % 2 == 0 else (0.05, 0.05, 0.05)
        elif not checkered:
            # Arrows towards the centre on either side of the word.
            ax = x if x < w / 2 else w - x
            if ax < 160:
                phase = ((ax + abs(y - h / 2) * 0.8) / 64.0) % 1.0
                if smooth_band(phase, 0.0, 0.35, 0.05) > 0.5 and 20 < y < h - 20:
                    c = accent
        # A light border.
        if y < 6 or y > h - 7:
            c = accent
        return mix(c, (1, 1, 1), mask(x, y))
    return draw


def draw_ground(u, v):
    """The land far below the course: fields of a few crops, woods and tracks, seen from a height
    (a tile is 1.6 km). Field edges wander so that the fields do not line up in a grid."""
    wx = u + 0.02 * (fbm(u, v, 3, 3, 91, 2) - 0.5)
    wy = v + 0.02 * (fbm(u, v, 3, 3, 93, 2) - 0.5)
    cell = hash2(int(wx * 10), int(wy * 14), 71)
    crops = [(0.40, 0.52, 0.24), (0.48, 0.55, 0.28), (0.52, 0.50, 0.32), (0.36, 0.47, 0.22), (0.44, 0.50, 0.26)]
    crop = crops[int(cell * len(crops)) % len(crops)]
    fields = fbm(u, v, 16, 16, 61, 3)
    c = tuple(x * (0.9 + 0.18 * fields) for x in crop)
    woods = fbm(u, v, 4, 4, 67, 4)
    if woods > 0.56:
        c = mix(c, (0.16, 0.28, 0.13), min(1.0, (woods - 0.56) * 7))
    fx, fy = (wx * 10) % 1.0, (wy * 14) % 1.0
    if min(fx, 1 - fx) < 0.012 or min(fy, 1 - fy) < 0.016:
        c = tuple(x * 0.86 for x in c)
    return c


# The course's materials: (name, texture, metre mapping, metres a tile, specular, what it is).
MATERIALS = [
    ("track", "asphalt", 1, 8.0, 0.06, "Straights: asphalt with edge lines and a dashed centre line."),
    ("bend", "bend", 1, 8.0, 0.06, "Bends: asphalt with red and white kerbs at both edges."),
    ("ramp", "ramp", 1, 8.0, 0.1, "Ramps: chevrons pointing up the ramp, kerbed edges."),
    ("landing", "landing", 1, 8.0, 0.06, "Landings: white bars across and a yellow centre band."),
    ("beam", "beam", 1, 8.0, 0.05, "Narrow beams: pale concrete with hazard stripes along the edges."),
    ("wall", "wall", 1, 4.0, 0.05, "Walls: red and white barrier panels under a white top band."),
    ("banner_checkpoint", "banner_checkpoint", 0, 4.0, 0.0, "The checkpoint gate's banner."),
    ("banner_finish", "banner_finish", 0, 4.0, 0.0, "The finish gate's banner."),
    ("banner_slow", "banner_slow", 0, 4.0, 0.0, "The slow-motion gate's banner."),
    ("ground", "ground", 2, 1600.0, 0.0, "The land far below the course."),
    ("hills", "hills", 1, 300.0, 0.0, "The near ring of hills around the world."),
    ("hills_far", "hills", 1, 500.0, 0.0, "The far ring of hills, bluer with distance."),
]


# Scenery far away that should stay a silhouette through the haze (share of the fog it takes).
FOG = {"hills": 0.55, "hills_far": 0.62}
COLOR = {"hills_far": [0.72, 0.8, 0.95, 1]}
# The land is drawn after the course (the opaque queue is 2000): the course then hides the part
# of it that lies below, which is never shaded, instead of covering pixels already paid for.
AFTER_COURSE = {"ground": 2100, "hills": 2100, "hills_far": 2100}


def write_materials(out):
    os.makedirs(out, exist_ok=True)
    for name, tex, metres, tiling, specular, what in MATERIALS:
        with open(os.path.join(out, name + ".toml"), "w") as f:
            f.write(f"# {what} Written by tools/textures/make_course_textures.py.\n")
            f.write('shader = "Lit"\n')
            if name in AFTER_COURSE:
                f.write(f"renderQueue = {AFTER_COURSE[name]}\n")
            f.write("[properties]\n")
            f.write(f'_MainTex = "textures/course/{tex}.png"\n')
            if metres:
                f.write(f"_MetreUV = {metres}\n_Tiling = {tiling}\n")
            if specular:
                f.write(f"_Specular = {specular}\n_Smoothness = 0.3\n")
            if name in COLOR:
                f.write(f"_Color = {COLOR[name]}\n")
            if name in FOG:
                f.write(f"_FogAmount = {FOG[name]}\n")
            if name.startswith("banner"):
                # A little light of their own, so that the words read in the shade too.
                f.write("_EmissionColor = [0.18, 0.18, 0.18, 1]\n")


def draw_skid(u, v):
    """Tyre rubber for the skid marks: dark, with the tread's grooves across (u) and soft edges;
    the alpha falls from full at the bottom row to none at the top: the renderer's v runs up the
    picture, so a mark's v = 0 is fresh and v = 1 is gone (the marks fade by moving along v)."""
    edge = smooth_band(u, 0.0, 1.0, 0.12)
    groove = 0.72 + 0.28 * (0.5 + 0.5 * math.cos(u * 2 * math.pi * 5))
    grain = 0.85 + 0.15 * fbm(u, v, 4, 4, 91, 2)
    a = edge * groove * grain * v  # v here runs down the picture
    return (0.04, 0.04, 0.045, max(0.0, min(1.0, a)))


def draw_hills(u, v):
    """Hillsides: grass and woods in patches, rock showing higher up (v runs down the hill)."""
    n = fbm(u, v, 8, 8, 81, 4)
    c = mix((0.22, 0.36, 0.18), (0.12, 0.24, 0.12), smooth_band(n, 0.55, 2.0, 0.1))
    return mix(c, (0.45, 0.43, 0.38), smooth_band(fbm(u, v, 4, 4, 83, 3), 0.62, 2.0, 0.08) * 0.6)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content", "textures", "course")
    os.makedirs(out, exist_ok=True)
    write_materials(os.path.join(ROOT, "content", "materials", "course") if len(sys.argv) <= 1 else out)
    texture("asphalt", 256, 512, draw_asphalt, out)
    texture("bend", 256, 512, draw_bend, out)
    texture("ramp", 256, 512, draw_ramp, out)
    texture("landing", 256, 512, draw_landing, out)
    texture("beam", 128, 512, draw_beam, out)
    texture("wall", 256, 256, draw_wall, out)
    texture("banner_checkpoint", 1024, 128, banner("CHECKPOINT", (0.1, 0.45, 0.85), (0.95, 0.8, 0.15), False), out,
            wrap="clamp")
    texture("banner_finish", 1024, 128, banner("FINISH", (0.1, 0.55, 0.2), (0.95, 0.95, 0.95), True), out,
            wrap="clamp")
    texture("banner_slow", 1024, 128, banner("SLOW MOTION", (0.5, 0.2, 0.75), (0.95, 0.8, 0.15), False), out,
            wrap="clamp")
    texture("ground", 512, 512, draw_ground, out)
    texture("hills", 256, 256, draw_hills, out)
    texture("skid", 32, 64, draw_skid, out, wrap="clamp")
    print("textures written to", out)


if __name__ == "__main__":
    main()
