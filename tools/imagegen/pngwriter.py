"""The PNG writer of the texture and sprite generators: 8-bit RGBA, no interlace, no filter,
zlib level 9. Standard library only, and deterministic, so a generator run twice writes the same
bytes (the committed PNGs can be checked by running their generator again)."""
import struct
import zlib


def _chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(width, height, rgba):
    """The PNG file of an image: rgba is width * height * 4 bytes, rows top first."""
    stride = width * 4
    if len(rgba) != stride * height:
        raise ValueError(f"{len(rgba)} bytes of pixels for a {width}x{height} RGBA image")
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]
    png = b"\x89PNG\r\n\x1a\n"
    png += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += _chunk(b"IEND", b"")
    return png


def to_byte(c):
    """A channel in 0..1 as a byte, rounded and clamped."""
    return max(0, min(255, int(round(c * 255))))


def write_png(path, width, height, rgba):
    with open(path, "wb") as f:
        f.write(encode_png(width, height, rgba))


def write_png_rows(path, width, height, rows):
    """rows: height rows of width (r, g, b) or (r, g, b, a) pixels with channels in 0..1."""
    data = bytearray()
    for row in rows:
        for px in row:
            a = px[3] if len(px) > 3 else 1.0
            data += bytes(to_byte(c) for c in (px[0], px[1], px[2], a))
    write_png(path, width, height, data)
