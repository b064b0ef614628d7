#!/usr/bin/env python3
"""Checks the icon files that make_icon.py wrote.

    check_icon.py DIR [--qrc FILE] [--regenerate SCRIPT] [--preview OUT_DIR]

It reads tavlo.ico and the PNGs in DIR with its own small decoders, so that
a fault in the generator's writers is not repeated by the check:

  * the ICO holds exactly the four images the application expects (32 and 16
    pixels with 16 colours, 32 and 48 pixels with 256 colours), every
    directory entry agrees with its image's header, the header's height is
    doubled for the AND mask, and each image is exactly as long as its
    palette, padded colour rows and padded mask rows require;
  * every PNG has a valid signature and CRCs, an RGBA IHDR of the right
    size, and image data that decompresses and unfilters to the right length;
  * the 16, 32 and 48 pixel PNGs show the same pixels as the ICO images they
    come from, and the large PNGs have smooth (partly transparent) edges;
  * with --qrc, the Qt resource file lists the six PNGs under /icons;
  * with --regenerate, running the generator again gives identical bytes.

With --preview, each ICO image is also written out as a PNG so that the
palette images can be looked at. Exits 0 when everything holds, 1 otherwise.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

ICO_IMAGES = [(32, 4), (16, 4), (32, 8), (48, 8)]
PNG_SIZES = [16, 32, 48, 64, 128, 256]
# Which ICO image each small PNG must match, as (size, bits).
PNG_SOURCES = {16: (16, 4), 32: (32, 8), 48: (48, 8)}


class Failure(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------

def read_ico(data):
    """Returns {(size, bits): rows of (r, g, b, a)} after checking the
    structure of every image."""
    require(len(data) >= 6, "tavlo.ico: shorter than its header")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    require(reserved == 0 and kind == 1,
            "tavlo.ico: header is not an icon (reserved %d, type %d)"
            % (reserved, kind))
    require(count == len(ICO_IMAGES),
            "tavlo.ico: %d images, expected %d" % (count, len(ICO_IMAGES)))
    require(len(data) >= 6 + 16 * count, "tavlo.ico: directory is truncated")

    images = {}
    spans = []
    for n in range(count):
        (width, height, colour_count, reserved, planes, bits, size,
         offset) = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
        width = width or 256
        height = height or 256
        where = "tavlo.ico image %d (%dx%d, %d bits)" % (n, width, height,
                                                         bits)
        require(width == height, where + ": not square")
        require(bits in (4, 8), where + ": bit count must be 4 or 8")
        require(colour_count == (16 if bits == 4 else 0),
                where + ": bColorCount %d" % colour_count)
        require(reserved == 0, where + ": reserved byte is %d" % reserved)
        require(planes == 1, where + ": planes is %d" % planes)
        require(offset >= 6 + 16 * count and offset + size <= len(data),
                where + ": data lies outside the file")
        require((width, bits) not in images, where + ": appears twice")
        spans.append((offset, offset + size))
        images[(width, bits)] = read_bmp(data[offset:offset + size], width,
                                         bits, where)

    spans.sort()
    for (_, end), (start, _) in zip(spans, spans[1:]):
        require(end <= start, "tavlo.ico: image data overlaps")
    require(sorted(images) == sorted(ICO_IMAGES),
            "tavlo.ico: images are %s, expected %s"
            % (sorted(images), sorted(ICO_IMAGES)))
    return images


def read_bmp(blob, size, bits, where):
    require(len(blob) >= 40, where + ": shorter than BITMAPINFOHEADER")
    (header_size, width, height, planes, bit_count, compression, size_image,
     _, _, colours_used, _) = struct.unpack_from("<IiiHHIIiiII", blob, 0)
    require(header_size == 40, where + ": biSize %d" % header_size)
    require(width == size, where + ": biWidth %d" % width)
    require(height == 2 * size,
            where + ": biHeight %d, expected %d (colour plus mask)"
            % (height, 2 * size))
    require(planes == 1, where + ": biPlanes %d" % planes)
    require(bit_count == bits, where + ": biBitCount %d disagrees with the "
            "directory" % bit_count)
    require(compression == 0, where + ": compressed (%d)" % compression)
    palette_len = colours_used or (1 << bits)
    require(palette_len <= 1 << bits,
            where + ": biClrUsed %d is too large" % colours_used)

    xor_stride = (size * bits + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor_size = xor_stride * size
    and_size = and_stride * size
    expected = 40 + 4 * palette_len + xor_size + and_size
    require(len(blob) == expected,
            where + ": %d bytes, expected %d (header, %d palette entries, "
            "colour rows of %d bytes, mask rows of %d bytes)"
            % (len(blob), expected, palette_len, xor_stride, and_stride))
    require(size_image in (0, xor_size + and_size),
            where + ": biSizeImage %d" % size_image)

    palette = []
    for i in range(palette_len):
        b, g, r, zero = struct.unpack_from("<BBBB", blob, 40 + 4 * i)
        require(zero == 0, where + ": palette entry %d has a nonzero fourth "
                "byte" % i)
        palette.append((r, g, b))

    xor_at = 40 + 4 * palette_len
    and_at = xor_at + xor_size
    rows = []
    for y in range(size):
        # Both bitmaps are stored with the bottom row first.
        xrow = blob[xor_at + (size - 1 - y) * xor_stride:][:xor_stride]
        mrow = blob[and_at + (size - 1 - y) * and_stride:][:and_stride]
        row = []
        for x in range(size):
            if bits == 8:
                index = xrow[x]
            else:
                byte = xrow[x // 2]
                index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            require(index < palette_len,
                    where + ": pixel (%d, %d) uses index %d beyond the "
                    "palette" % (x, y, index))
            transparent = mrow[x // 8] & (0x80 >> (x % 8))
            if transparent:
                require(palette[index] == (0, 0, 0),
                        where + ": transparent pixel (%d, %d) is not black "
                        "in the colour bitmap" % (x, y))
                row.append((0, 0, 0, 0))
            else:
                row.append(palette[index] + (255,))
        rows.append(row)
    check_picture(rows, where)
    return rows


def check_picture(rows, where):
    """A faulty writer often produces a blank, fully masked or single-colour
    image that still parses; this catches those."""
    pixels = [p for row in rows for p in row]
    opaque = [p[:3] for p in pixels if p[3] == 255]
    share = len(opaque) / len(pixels)
    require(0.5 <= share < 1.0,
            where + ": %.0f%% of the pixels are opaque" % (share * 100))
    require(len(set(opaque)) >= 5,
            where + ": only %d colours" % len(set(opaque)))
    # The panel's rounded corners are transparent.
    size = len(rows)
    for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
        require(rows[y][x][3] == 0,
                where + ": corner pixel (%d, %d) is not transparent" % (x, y))


# ---------------------------------------------------------------------------

def read_png(data, name):
    require(data[:8] == b"\x89PNG\r\n\x1a\n", name + ": bad signature")
    at = 8
    chunks = []
    while at < len(data):
        require(at + 12 <= len(data), name + ": truncated chunk")
        length, = struct.unpack_from(">I", data, at)
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        require(len(body) == length and at + 12 + length <= len(data),
                name + ": truncated %r chunk" % kind)
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        require(zlib.crc32(kind + body) & 0xFFFFFFFF == crc,
                name + ": CRC mismatch in %r chunk" % kind)
        chunks.append((kind, body))
        at += 12 + length
        if kind == b"IEND":
            break
    require(at == len(data), name + ": bytes after IEND")
    require(chunks and chunks[0][0] == b"IHDR" and len(chunks[0][1]) == 13,
            name + ": does not start with a 13-byte IHDR")
    require(chunks[-1] == (b"IEND", b""), name + ": does not end with IEND")
    (width, height, depth, colour_type, compression, filter_method,
     interlace) = struct.unpack(">IIBBBBB", chunks[0][1])
    require((depth, colour_type) == (8, 6),
            name + ": not 8-bit RGBA (depth %d, colour type %d)"
            % (depth, colour_type))
    require((compression, filter_method, interlace) == (0, 0, 0),
            name + ": unexpected compression, filter or interlace method")

    kinds = [k for k, _ in chunks]
    first = kinds.index(b"IDAT") if b"IDAT" in kinds else -1
    require(first > 0, name + ": no IDAT")
    last = len(kinds) - 1 - kinds[::-1].index(b"IDAT")
    require(all(k == b"IDAT" for k in kinds[first:last + 1]),
            name + ": IDAT chunks are not consecutive")
    try:
        raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    except zlib.error as e:
        raise Failure(name + ": image data does not decompress: %s" % e)
    stride = width * 4
    require(len(raw) == height * (1 + stride),
            name + ": %d bytes of image data, expected %d"
            % (len(raw), height * (1 + stride)))

    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (1 + stride)]
        line = bytearray(raw[y * (1 + stride) + 1:(y + 1) * (1 + stride)])
        require(kind <= 4, name + ": row %d has filter type %d" % (y, kind))
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (
                    up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return width, height, rows


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]),
                                           len(rows), 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------

def check_qrc(path, directory):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        raise Failure("%s: cannot be read: %s" % (path, e))
    require(root.tag == "RCC", path + ": root element is not RCC")
    listed = {}
    for resource in root.findall("qresource"):
        for entry in resource.findall("file"):
            listed[entry.text.strip()] = resource.get("prefix")
    expected = ["tavlo-%d.png" % s for s in PNG_SIZES]
    require(sorted(listed) == sorted(expected),
            path + ": lists %s, expected %s" % (sorted(listed), expected))
    for name, prefix in listed.items():
        require(prefix == "/icons",
                path + ": %s is under prefix %r" % (name, prefix))
        # rcc resolves the names against the .qrc's own folder.
        require(os.path.samefile(os.path.join(os.path.dirname(path), name),
                                 os.path.join(directory, name)),
                path + ": %s does not resolve to the generated file" % name)


def check_regenerated(script, directory, names):
    with tempfile.TemporaryDirectory() as fresh:
        result = subprocess.run([sys.executable, script, fresh],
                                capture_output=True, text=True)
        require(result.returncode == 0,
                "%s failed: %s" % (script, result.stderr.strip()))
        made = sorted(os.listdir(fresh))
        require(made == sorted(names),
                "%s writes %s, expected %s" % (script, made, sorted(names)))
        for name in names:
            with open(os.path.join(fresh, name), "rb") as a, \
                    open(os.path.join(directory, name), "rb") as b:
                require(a.read() == b.read(),
                        "%s: differs from a fresh run of %s (stale or not "
                        "deterministic)" % (name, script))


def check(args):
    directory = args.directory

    def load(name):
        try:
            with open(os.path.join(directory, name), "rb") as f:
                return f.read()
        except OSError as e:
            raise Failure("%s: %s" % (name, e.strerror))

    icons = read_ico(load("tavlo.ico"))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        for (size, bits), rows in sorted(icons.items()):
            write_png(os.path.join(args.preview,
                                   "ico-%d-%dbit.png" % (size, bits)), rows)

    for size in PNG_SIZES:
        name = "tavlo-%d.png" % size
        width, height, rows = read_png(load(name), name)
        require((width, height) == (size, size),
                name + ": %dx%d" % (width, height))
        if size in PNG_SOURCES:
            source = icons[PNG_SOURCES[size]]
            for y in range(size):
                for x in range(size):
                    require(rows[y][x] == source[y][x],
                            "%s: pixel (%d, %d) is %s but %s in the %d-bit "
                            "ICO image" % (name, x, y, rows[y][x],
                                           source[y][x],
                                           PNG_SOURCES[size][1]))
        else:
            check_picture([[p if p[3] == 255 else (0, 0, 0, 0) for p in row]
                           for row in rows], name)
            partial = sum(1 for row in rows for p in row if 0 < p[3] < 255)
            require(partial >= 16,
                    name + ": only %d partly transparent pixels; the edges "
                    "should be smooth at this size" % partial)

    if args.qrc:
        check_qrc(args.qrc, directory)
    if args.regenerate:
        check_regenerated(args.regenerate, directory,
                          ["tavlo.ico"] +
                          ["tavlo-%d.png" % s for s in PNG_SIZES])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("directory")
    parser.add_argument("--qrc")
    parser.add_argument("--regenerate", metavar="SCRIPT")
    parser.add_argument("--preview", metavar="OUT_DIR")
    args = parser.parse_args()
    try:
        check(args)
    except Failure as e:
        print("icon check failed: %s" % e, file=sys.stderr)
        return 1
    print("icon files are well formed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
