#!/usr/bin/env python3
"""Draws the Tavlo Type RZ-7 application icon and writes it in every form the
build needs.

    make_icon.py OUTPUT_DIR

The picture is a small machine panel: a light bezel with a dark screen that
shows a program listing, the current line lit in amber and a green step arrow
in the gutter pointing at it. Below the screen sits a chin with an indicator
lamp, which also gives the panel its weight at small sizes.

Written into OUTPUT_DIR:

    tavlo.ico        four images for Windows (the IDI_ICON resource):
                     32x32 and 16x16 with a 16-colour palette, 32x32 and
                     48x48 with a 256-colour palette, each with an AND mask
    tavlo-16.png     the pixels of the 16-colour 16x16 image
    tavlo-32.png     the pixels of the 256-colour 32x32 image
    tavlo-48.png     the pixels of the 256-colour 48x48 image
    tavlo-64.png     drawn at 64, 128 and 256 pixels with smooth edges and
    tavlo-128.png    a fuller listing; these have a real alpha channel
    tavlo-256.png

Only the standard library is used, so that the build needs nothing beyond a
Python interpreter. The output depends on nothing but this file: no dates, no
randomness, and fixed compression settings, so two runs give the same bytes.
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Palette. Every colour of the drawing is named here; the 16-colour images
# use exactly these (plus black for the transparent pixels), so nothing needs
# to be approximated when they are written.

OUTLINE = (0x14, 0x1A, 0x24)
BEZEL = (0xC9, 0xD2, 0xDF)
SCREEN = (0x1F, 0x2B, 0x3D)
TEXT = (0xA8, 0xBC, 0xD6)
TEXT_DIM = (0x5E, 0x72, 0x91)
BAND = (0xF6, 0xB2, 0x35)
BAND_TEXT = (0x3B, 0x28, 0x08)
ARROW = (0x4C, 0xD9, 0x7B)

# The 16-entry palette of the 4-bit images. Index 0 is black because the
# transparent pixels of an icon carry black in the colour bitmap, which keeps
# the AND-then-XOR composition of old Windows versions from tinting the
# background. The unused entries are filled with a grey ramp only so that
# the palette is complete; no pixel refers to them.
PALETTE16 = [(0, 0, 0), OUTLINE, BEZEL, SCREEN, TEXT, TEXT_DIM, BAND,
             BAND_TEXT, ARROW]
while len(PALETTE16) < 16:
    level = 0x20 * (len(PALETTE16) - 8)
    PALETTE16.append((level, level, level))


# ---------------------------------------------------------------------------
# Shapes. Each shape is a signed distance function in pixel coordinates
# (negative inside), with a bounding box so that only nearby pixels are
# visited. Distances make both rendering styles easy: a crisp pixel is one
# whose centre lies inside, and a smooth pixel is covered in proportion to
# how far its centre lies from the edge.

class RoundRect:
    def __init__(self, x0, y0, x1, y1, radius, colour):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.radius = min(radius, (x1 - x0) / 2, (y1 - y0) / 2)
        self.colour = colour
        self.box = (x0, y0, x1, y1)

    def distance(self, x, y):
        cx = (self.x0 + self.x1) / 2
        cy = (self.y0 + self.y1) / 2
        qx = abs(x - cx) - ((self.x1 - self.x0) / 2 - self.radius)
        qy = abs(y - cy) - ((self.y1 - self.y0) / 2 - self.radius)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return outside + inside - self.radius


class Circle:
    def __init__(self, cx, cy, radius, colour):
        self.cx, self.cy, self.radius = cx, cy, radius
        self.colour = colour
        self.box = (cx - radius, cy - radius, cx + radius, cy + radius)

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.radius


class Triangle:
    """A triangle whose corners are rounded by `rounding` pixels. Rounding
    grows the shape by that amount on every side, so a caller who wants a
    rounded triangle of a given extent passes corners moved inwards."""

    def __init__(self, points, colour, rounding=0.0):
        self.points = points
        self.colour = colour
        self.rounding = rounding
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.box = (min(xs) - rounding, min(ys) - rounding,
                    max(xs) + rounding, max(ys) + rounding)

    def distance(self, x, y):
        # The exact distance to a polygon: the nearest edge gives the
        # magnitude, and a crossing count gives the sign.
        pts = self.points
        best = float("inf")
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            ax, ay = pts[j]
            bx, by = pts[i]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
            j = i
        return (-best if inside else best) - self.rounding


# ---------------------------------------------------------------------------
# Layouts. Both are written on a 16-unit grid and multiplied by the pixel
# size of one unit. The compact one is for the sizes that are really pixel
# art (16, 32 and 48): every straight edge falls on a pixel boundary and the
# listing has only the lines that survive at 16 pixels. The detailed one is
# for 64 pixels and up, where there is room for a numbered listing with
# mnemonic and operand columns.

def compact_layout(size):
    k = size // 16
    assert k * 16 == size, "the compact layout needs a multiple of 16"
    outline = 1 if k < 3 else 2
    shapes = []

    def rect(x0, y0, x1, y1, colour, radius=0.0):
        shapes.append(RoundRect(x0 * k, y0 * k, x1 * k, y1 * k,
                                radius * k, colour))

    # Panel: the outline colour fills the rounded body, the bezel sits one
    # outline width inside it, and the screen leaves a taller chin below.
    shapes.append(RoundRect(0, 1 * k, 16 * k, 15 * k, 2 * k, OUTLINE))
    shapes.append(RoundRect(outline, 1 * k + outline, 16 * k - outline,
                            15 * k - outline, 2 * k - outline, BEZEL))
    rect(2, 3, 14, 12, SCREEN, 0.5 if k > 1 else 0.0)

    # Two ordinary listing lines around the current one. At 16 pixels a line
    # is a single bar; from 32 up it splits into mnemonic and operand.
    if k == 1:
        rect(7, 4, 11, 5, TEXT_DIM)
        rect(7, 10, 13, 11, TEXT)
    else:
        rect(7, 4, 10, 5, TEXT_DIM)
        rect(10.5, 4, 12, 5, TEXT_DIM)
        rect(7, 10, 10, 11, TEXT)
        rect(10.5, 10, 13, 11, TEXT)

    # The current line: an amber band with dark text on it.
    rect(6.5 if k > 1 else 7, 6, 13.5 if k > 1 else 13, 9, BAND,
         0.5 if k > 1 else 0.0)
    if k == 1:
        rect(8, 7, 12, 8, BAND_TEXT)
    else:
        rect(7, 7, 10, 8, BAND_TEXT)
        rect(10.5, 7, 12.5, 8, BAND_TEXT)

    # The step arrow in the gutter. Its vertical edge is on a pixel boundary
    # and its tip on a pixel centre row, so the crisp rendering is a clean
    # symmetric wedge (5-3-1 rows at 16 pixels, 10-8-6-4-2 at 32).
    shapes.append(Triangle([(3 * k, 5 * k), (3 * k, 10 * k),
                            (6 * k, 7.5 * k)], ARROW))

    # The lamp in the chin; at 16 pixels the chin is too small for it.
    if k > 1:
        rect(12, 12.5, 13, 13.5, ARROW, 0.5)
    return shapes


def detailed_layout(size):
    u = size / 16.0
    shapes = []

    def rect(x0, y0, x1, y1, colour, radius=0.0):
        shapes.append(RoundRect(x0 * u, y0 * u, x1 * u, y1 * u,
                                radius * u, colour))

    outline = 0.32
    rect(0.5, 1.0, 15.5, 15.0, OUTLINE, 2.0)
    rect(0.5 + outline, 1.0 + outline, 15.5 - outline, 15.0 - outline,
         BEZEL, 2.0 - outline)
    rect(1.7, 2.2, 14.3, 11.8, SCREEN, 0.7)

    # Five lines, the current one in the middle. Lines already executed are
    # dimmer than the ones still to come, as in the running program's view.
    pitch = 1.75
    middle = 7.0
    thick = 0.72
    operand_ends = [10.6, 12.6, 11.9, 13.2, 10.2]
    for row in range(5):
        cy = middle + (row - 2) * pitch
        y0, y1 = cy - thick / 2, cy + thick / 2
        if row == 2:
            rect(4.9, cy - 0.8, 13.9, cy + 0.8, BAND, 0.4)
            colour = BAND_TEXT
        else:
            colour = TEXT_DIM if row < 2 else TEXT
            # The line number in the gutter; the current line shows the
            # arrow there instead.
            rect(2.4, y0, 3.9, y1, TEXT_DIM, thick / 2)
        rect(5.5, y0, 8.1, y1, colour, thick / 2)
        rect(8.8, y0, operand_ends[row], y1, colour, thick / 2)

    r = 0.2
    shapes.append(Triangle([((2.3 + r) * u, (middle - 1.25 + r * 2) * u),
                            ((2.3 + r) * u, (middle + 1.25 - r * 2) * u),
                            ((4.45 - r * 1.6) * u, middle * u)],
                           ARROW, r * u))

    # The chin: three register cells (a, r, u) on the left and the lamp on
    # the right.
    for i in range(3):
        x0 = 2.0 + i * 2.0
        rect(x0, 12.65, x0 + 1.6, 13.95, SCREEN, 0.3)
        rect(x0 + 0.35, 13.1, x0 + 1.25, 13.5, TEXT, 0.2)
    shapes.append(Circle(13.1 * u, 13.3 * u, 0.55 * u, ARROW))
    return shapes


# ---------------------------------------------------------------------------
# Rendering.

def render(shapes, size, smooth):
    """Paints the shapes in order onto a transparent square and returns rows
    of (r, g, b, a) with components from 0 to 255."""
    # Straight (not premultiplied) colour and alpha, as floats.
    pix = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for shape in shapes:
        bx0, by0, bx1, by1 = shape.box
        x_lo = max(0, int(math.floor(bx0)) - 1)
        y_lo = max(0, int(math.floor(by0)) - 1)
        x_hi = min(size, int(math.ceil(bx1)) + 1)
        y_hi = min(size, int(math.ceil(by1)) + 1)
        sr, sg, sb = shape.colour
        for y in range(y_lo, y_hi):
            for x in range(x_lo, x_hi):
                d = shape.distance(x + 0.5, y + 0.5)
                if smooth:
                    cover = min(1.0, max(0.0, 0.5 - d))
                else:
                    cover = 1.0 if d < 0.0 else 0.0
                if cover <= 0.0:
                    continue
                p = pix[y * size + x]
                da = p[3]
                out_a = cover + da * (1.0 - cover)
                keep = da * (1.0 - cover) / out_a
                p[0] = sr * cover / out_a + p[0] * keep
                p[1] = sg * cover / out_a + p[1] * keep
                p[2] = sb * cover / out_a + p[2] * keep
                p[3] = out_a
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r, g, b, a = pix[y * size + x]
            row.append((int(round(r)), int(round(g)), int(round(b)),
                        int(round(a * 255))))
        rows.append(row)
    return rows


def binary_alpha(rows):
    """An icon image with an AND mask knows only opaque and transparent, so
    each pixel is decided at half coverage; transparent ones become black."""
    out = []
    for row in rows:
        out.append([(r, g, b, 255) if a >= 128 else (0, 0, 0, 0)
                    for r, g, b, a in row])
    return out


def indexed(rows, palette_size, fixed=None):
    """Returns (palette, index rows) for an image with binary alpha.

    With a fixed palette every opaque colour must already be in it. Otherwise
    the palette is built from the image: the most frequent colours first
    (ties broken by value, so the order never depends on chance), and if
    there were more colours than entries, the rare ones take the nearest
    entry.
    """
    counts = {}
    for row in rows:
        for r, g, b, a in row:
            if a:
                counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
    if fixed is not None:
        palette = list(fixed)
        missing = [c for c in counts if c not in palette]
        assert not missing, "colours outside the fixed palette: %r" % missing
    else:
        ranked = sorted(counts, key=lambda c: (-counts[c], c))
        palette = [(0, 0, 0)] + [c for c in ranked if c != (0, 0, 0)]
        palette = palette[:palette_size]
        while len(palette) < palette_size:
            palette.append((0, 0, 0))
    lookup = {}

    def index_of(colour):
        if colour not in lookup:
            if colour in palette:
                lookup[colour] = palette.index(colour)
            else:
                lookup[colour] = min(
                    range(len(palette)),
                    key=lambda i: (sum((p - q) ** 2 for p, q in
                                       zip(palette[i], colour)), i))
        return lookup[colour]

    index_rows = []
    for row in rows:
        index_rows.append([index_of((r, g, b)) if a else 0
                           for r, g, b, a in row])
    return palette, index_rows


def from_indexed(palette, index_rows, mask_rows):
    return [[palette[i] + (255,) if opaque else (0, 0, 0, 0)
             for i, opaque in zip(irow, mrow)]
            for irow, mrow in zip(index_rows, mask_rows)]


# ---------------------------------------------------------------------------
# File formats.

def png_bytes(rows):
    height = len(rows)
    width = len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter type None for every row
        for pixel in row:
            raw.extend(pixel)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def ico_image(palette, index_rows, mask_rows, bits):
    """One BMP-style image of an ICO: the header with the height doubled to
    cover the mask, the palette, the colour bitmap and the AND mask, both
    stored bottom row first with each row padded to four bytes."""
    height = len(index_rows)
    width = len(index_rows[0])
    colours = 1 << bits
    assert len(palette) == colours

    def padded(data):
        return data + b"\0" * (-len(data) % 4)

    xor = bytearray()
    for row in reversed(index_rows):
        line = bytearray()
        if bits == 8:
            line.extend(row)
        else:
            for x in range(0, width, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < width else 0
                line.append(hi << 4 | lo)
        xor.extend(padded(bytes(line)))

    mask = bytearray()
    for row in reversed(mask_rows):
        line = bytearray((width + 7) // 8)
        for x, opaque in enumerate(row):
            if not opaque:
                line[x // 8] |= 0x80 >> (x % 8)
        mask.extend(padded(bytes(line)))

    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + pal + bytes(xor) + bytes(mask)


def ico_bytes(images):
    """images: list of (width, height, bits, image bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for width, height, bits, data in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256,
                               16 if bits == 4 else 0, 0, 1, bits,
                               len(data), offset)
        offset += len(data)
    return out + entries + b"".join(d for _, _, _, d in images)


# ---------------------------------------------------------------------------

def icon_images():
    """Returns the ICO images in file order as dicts with size, bits, palette,
    indices, mask and the equivalent RGBA rows."""
    images = []
    for size, bits in ((32, 4), (16, 4), (32, 8), (48, 8)):
        # The 16-colour images are drawn crisp so that each pixel is one of
        # the named colours; the 256-colour ones are drawn smooth, which
        # softens the arrow's slanted edges and the rounded corners.
        rows = binary_alpha(render(compact_layout(size), size,
                                   smooth=(bits == 8)))
        mask = [[a != 0 for _, _, _, a in row] for row in rows]
        if bits == 4:
            palette, idx = indexed(rows, 16, fixed=PALETTE16)
        else:
            palette, idx = indexed(rows, 256)
        images.append({"size": size, "bits": bits, "palette": palette,
                       "indices": idx, "mask": mask,
                       "rgba": from_indexed(palette, idx, mask)})
    return images


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icon.py OUTPUT_DIR\n")
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)

    def write(name, data):
        # Written whole and then renamed, so that an interrupted build never
        # leaves a truncated file that looks up to date.
        path = os.path.join(out_dir, name)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)

    images = icon_images()
    write("tavlo.ico", ico_bytes([
        (im["size"], im["size"], im["bits"],
         ico_image(im["palette"], im["indices"], im["mask"], im["bits"]))
        for im in images]))

    # The small PNGs repeat the ICO's pixels so that every platform shows the
    # same picture at the same size: 16 from the 16-colour image (the only
    # 16-pixel one), 32 and 48 from the 256-colour images.
    by_key = {(im["size"], im["bits"]): im for im in images}
    for size, bits in ((16, 4), (32, 8), (48, 8)):
        write("tavlo-%d.png" % size, png_bytes(by_key[(size, bits)]["rgba"]))
    for size in (64, 128, 256):
        write("tavlo-%d.png" % size,
              png_bytes(render(detailed_layout(size), size, smooth=True)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
