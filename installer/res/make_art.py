#!/usr/bin/env python3
"""Draws the installer's pictures: the background bitmap of the main window and
the application icon. Both are simple generated artwork (a lighthouse on a
rock at dusk), so the build needs no image files or graphics libraries.

usage: make_art.py <background.bmp> <icon.ico> <caption for the bottom edge>
"""
import math
import struct
import sys
import zlib

# --- a 5x7 pixel font for the bottom-edge caption --------------------------------
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "/": ["00001", "00001", "00010", "00100", "01000", "10000", "10000"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "_": ["00000", "00000", "00000", "00000", "00000", "00000", "11111"],
    " ": ["00000"] * 7,
}


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


class Canvas:
    """RGBA pixels, top row first."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour if len(colour) == 4 else colour + (255,)

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, colour)

    def text(self, x, y, text, colour, scale):
        for ch in text.upper():
            glyph = GLYPHS.get(ch, GLYPHS[" "])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.fill_rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 6 * scale


def text_width(text, scale):
    return len(text) * 6 * scale - scale


# --- the scene, in unit coordinates so that every size draws the same picture ----
SKY_TOP, SKY_HORIZON = (28, 36, 84), (236, 142, 84)
SEA_NEAR, SEA_FAR = (14, 40, 72), (48, 92, 128)
ROCK = (40, 34, 38)
TOWER_LIGHT, TOWER_DARK = (236, 230, 218), (180, 60, 52)
LAMP = (255, 236, 150)


def scene_colour(u, v, horizon=0.62):
    """Colour of the point (u, v), both 0..1 from the top left."""
    # Lighthouse: a tapering tower on a rock, striped, with a lamp and its glow.
    cx = 0.68
    tower_top, tower_base = 0.22, 0.70
    if tower_top <= v <= tower_base:
        half = 0.035 + (v - tower_top) / (tower_base - tower_top) * 0.03
        if abs(u - cx) <= half:
            stripe = int((v - tower_top) / 0.08) % 2
            return TOWER_DARK if stripe else TOWER_LIGHT
    if 0.15 <= v < tower_top and abs(u - cx) <= 0.03:
        return LAMP
    if 0.12 <= v < 0.15 and abs(u - cx) <= 0.045 - (0.15 - v):
        return TOWER_DARK
    rock_top = 0.68 + 0.05 * ((u - cx) / 0.22) ** 2
    if v >= rock_top and abs(u - cx) <= 0.22:
        return ROCK
    glow = math.hypot(u - cx, (v - 0.185) * 1.2)
    if v < horizon:
        base = mix(SKY_TOP, SKY_HORIZON, (v / horizon) ** 1.6)
        # A low sun left of the tower.
        sun = math.hypot(u - 0.26, v - (horizon - 0.06))
        if sun < 0.07:
            return mix((255, 214, 120), base, sun / 0.07 * 0.4)
        return mix(LAMP, base, min(1.0, glow / 0.25)) if glow < 0.25 else base
    depth = (v - horizon) / (1 - horizon)
    base = mix(SEA_FAR, SEA_NEAR, depth)
    wave = math.sin(u * 40 + depth * 60) * math.sin(depth * 90)
    if wave > 0.85:
        base = mix(base, (200, 170, 130), 0.35)
    return base


def draw_scene(width, height):
    canvas = Canvas(width, height)
    for y in range(height):
        for x in range(width):
            canvas.put(x, y, scene_colour((x + 0.5) / width, (y + 0.5) / height))
    return canvas


def draw_background(caption):
    canvas = draw_scene(390, 440)
    # The caption band along the bottom edge, below the buttons.
    canvas.fill_rect(0, 412, 390, 440, (10, 18, 36))
    scale = 2
    while scale > 1 and text_width(caption, scale) > 380:
        scale -= 1
    canvas.text((390 - text_width(caption, scale)) // 2, 426 - 7 * scale // 2, caption, (230, 220, 200), scale)
    return canvas


def draw_icon(size):
    """The scene inside a round badge, transparent outside it."""
    canvas = Canvas(size, size)
    radius = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
            if d > radius:
                continue
            u = 0.36 + 0.64 * (x + 0.5) / size
            v = 0.08 + 0.80 * (y + 0.5) / size
            colour = scene_colour(u, v, horizon=0.6)
            if d > radius - max(1.0, size / 24.0):
                colour = (236, 230, 218)
            alpha = int(255 * min(1.0, radius - d)) if d > radius - 1 else 255
            canvas.put(x, y, colour + (alpha,))
    return canvas


# --- file formats -----------------------------------------------------------------
def bmp_rows_24(canvas):
    stride = (canvas.width * 3 + 3) & ~3
    out = bytearray()
    for row in reversed(canvas.pixels):  # bottom-up
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        out += line + bytes(stride - len(line))
    return bytes(out)


def write_background(path, canvas):
    pixels = bmp_rows_24(canvas)
    # Two zero bytes after the rows, as common paint programs write them; the
    # image size field counts them.
    pixels += bytes(2)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(pixels), 2834, 2834, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def palette_256():
    """A 6x7x6 colour cube and a grey ramp."""
    colours = []
    for r in range(6):
        for g in range(7):
            for b in range(6):
                colours.append((r * 51, int(g * 42.5), b * 51))
    while len(colours) < 256:
        level = int((len(colours) - 252) * 255 / 3)
        colours.append((level, level, level))
    return colours


def nearest(palette, colour, cache):
    if colour not in cache:
        cache[colour] = min(range(len(palette)),
                            key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))
    return cache[colour]


def and_mask(canvas):
    stride = ((canvas.width + 31) // 32) * 4
    out = bytearray()
    for row in reversed(canvas.pixels):
        bits = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def icon_image_8bpp(canvas):
    palette = palette_256()
    cache = {}
    stride = (canvas.width + 3) & ~3
    xor = bytearray()
    for row in reversed(canvas.pixels):
        line = bytes(nearest(palette, p[:3], cache) if p[3] >= 128 else 0 for p in row)
        xor += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return info + colours + bytes(xor) + and_mask(canvas)


def icon_image_32bpp(canvas):
    xor = bytearray()
    for row in reversed(canvas.pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return info + bytes(xor) + and_mask(canvas)


def png_image(canvas):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in canvas.pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Order and formats of the icon's images.
ICON_IMAGES = [(48, 8), (32, 8), (16, 8), (256, "png"), (128, 32), (48, 32), (32, 32), (16, 32)]


def write_icon(path):
    images = []
    for size, kind in ICON_IMAGES:
        canvas = draw_icon(size)
        if kind == "png":
            images.append((size, 32, png_image(canvas)))
        elif kind == 8:
            images.append((size, 8, icon_image_8bpp(canvas)))
        else:
            images.append((size, 32, icon_image_32bpp(canvas)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        dim = size if size < 256 else 0
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    write_background(sys.argv[1], draw_background(sys.argv[3]))
    write_icon(sys.argv[2])


if __name__ == "__main__":
    main()
