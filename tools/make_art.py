#!/usr/bin/env python3
"""Generate ORBITON's bitmap and icon resources.

Everything under res/art/ is produced by this script; edit the drawing code
here and re-run it rather than touching the binary files by hand.

    python3 tools/make_art.py              write res/art/*.bmp and *.ico
    python3 tools/make_art.py --png DIR    also write enlarged PNG previews
    python3 tools/make_art.py --check      re-read the files and verify them

Only the Python standard library is used.  The output is deterministic:
running the script twice gives byte-identical files.

The dot path and the buttons' centres and size come from the program's own
header src/shell/panel_face.h, so the pictures and the panel that paints
them cannot disagree; --check also fails when res/art is not what the
script draws from it.
"""

import argparse
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART_DIR = os.path.join(ROOT, "res", "art")
PANEL_FACE_H = os.path.join(ROOT, "src", "shell", "panel_face.h")

# --------------------------------------------------------------------------
# Palette: the standard 16-colour VGA set, in the usual order.

PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 dark red
    (0, 128, 0),      # 2 dark green
    (128, 128, 0),    # 3 dark yellow
    (0, 0, 128),      # 4 dark blue
    (128, 0, 128),    # 5 dark magenta
    (0, 128, 128),    # 6 dark cyan
    (192, 192, 192),  # 7 light grey
    (128, 128, 128),  # 8 dark grey
    (255, 0, 0),      # 9 bright red
    (0, 255, 0),      # 10 bright green
    (255, 255, 0),    # 11 bright yellow
    (0, 0, 255),      # 12 bright blue
    (255, 0, 255),    # 13 bright magenta
    (0, 255, 255),    # 14 bright cyan
    (255, 255, 255),  # 15 white
]

BLACK, DKRED, DKGREEN, DKBLUE = 0, 1, 2, 4
LTGREY, DKGREY, RED, GREEN, YELLOW, WHITE = 7, 8, 9, 10, 11, 15



def read_panel_face(path=PANEL_FACE_H):
    """The panel geometry from the C++ header: kDotPath (16 points),
    kButtonCentres (3 points: Setup, Help, About) and kButtonDiameter.
    Anything that does not parse stops the script with a message rather
    than drawing from a guess."""
    def fail(why):
        sys.exit("make_art: %s: %s" % (os.path.relpath(path, ROOT), why))

    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        fail("cannot read it (%s)" % e.strerror)
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)

    def points(name, count):
        m = re.search(r"\bconstexpr\s+Point\s+%s\s*\[\s*(\d+)\s*\]\s*="
                      r"\s*\{(.*?)\}\s*;" % name, text, re.S)
        if not m:
            fail("no 'constexpr Point %s[%d] = {{x, y}, ...};'" % (name, count))
        pair = r"\{\s*(-?\d+)\s*,\s*(-?\d+)\s*\}"
        body = m.group(2)
        if re.sub(pair, "", body).strip(" \t\n,"):
            fail("%s: only {x, y} pairs of integers are understood" % name)
        pts = [(int(x), int(y)) for x, y in re.findall(pair, body)]
        if int(m.group(1)) != count or len(pts) != count:
            fail("%s: expected %d points, found [%s] with %d"
                 % (name, count, m.group(1), len(pts)))
        return pts

    m = re.search(r"\bconstexpr\s+int\s+kButtonDiameter\s*=\s*(\d+)\s*;", text)
    if not m:
        fail("no 'constexpr int kButtonDiameter = N;'")
    return points("kDotPath", 16), points("kButtonCentres", 3), int(m.group(1))


# The activity dot walks round DOT_PATH.  The program restores light grey
# under point 0 whenever the face is repainted, so the face must really be
# light grey there.
DOT_PATH, BUTTON_CENTRES, BUTTON_D = read_panel_face()


def cross(x, y):
    return [(x, y), (x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]


# Panel layout.
FACE_W, FACE_H = 200, 100
BEVEL_L, BEVEL_T, BEVEL_R, BEVEL_B = 3, 3, 196, 96   # inclusive corners
BEVEL_W = 3
BUTTONS = [  # (label, centre on the face, file of the pressed picture)
    (label, centre, name) for (label, name), centre in zip(
        [("SETUP", "setup_down.bmp"), ("HELP", "help_down.bmp"),
         ("ABOUT", "about_down.bmp")], BUTTON_CENTRES)
]
BUTTON_EDGE = 2        # width of the light / shadow rim of a button
PRESS_SHIFT = (1, 2)   # how far a pressed label moves (right, down)

# --------------------------------------------------------------------------
# A tiny palette-indexed canvas.


class Canvas:
    def __init__(self, w, h, fill=LTGREY):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rgb_rows(self):
        return [[PALETTE[c] for c in row] for row in self.px]


# --------------------------------------------------------------------------
# Title glyphs.  Each letter is a union of simple shapes evaluated in the
# letter's own box (w x h), then rasterised with 4 x 4 supersampling so the
# curves come out even.  sv is the width of vertical stems, sh the height of
# horizontal bars.

def _ellipse(px, py, cx, cy, rx, ry, n=2.0):
    if rx <= 0 or ry <= 0:
        return False
    return abs((px - cx) / rx) ** n + abs((py - cy) / ry) ** n <= 1.0


def _bowl(px, py, x0, xc, y0, y1, rx, n):
    """A 'D' shape: straight from x0 to xc, rounded to the right of xc."""
    if py < y0 or py > y1 or px < x0:
        return False
    if px <= xc:
        return True
    ry = (y1 - y0) / 2.0
    return _ellipse(px, py, xc, (y0 + y1) / 2.0, rx, ry, n)


def _bowl_ring(px, py, w, y0, y1, sv, sh, n=2.4):
    """The bowl of R, or one bowl of B: a D shape of width w with its
    counter cut out, sv thick at the right and sh at top and bottom."""
    rx = min((y1 - y0) / 2.0 + 1.0, w * 0.55)
    xc = w - rx
    if not _bowl(px, py, 0, xc, y0, y1, rx, n):
        return False
    # The counter gets its own, rounder end so it does not look pinched.
    right = w - sv
    iry = (y1 - y0) / 2.0 - sh
    irx = max(1.0, min(iry * 1.15, right - sv))
    return not _bowl(px, py, sv, right - irx, y0 + sh, y1 - sh, irx, n)


def _segment(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return qx * qx + qy * qy <= half * half


def glyph_O(w, h, sv, sh):
    n = 2.3
    def f(px, py):
        return (_ellipse(px, py, w / 2, h / 2, w / 2, h / 2, n) and
                not _ellipse(px, py, w / 2, h / 2, w / 2 - sv, h / 2 - sh, n))
    return f


def glyph_R(w, h, sv, sh):
    split = round(h * 0.56)   # bottom of the bowl
    bw = w - 1                # bowl slightly narrower than the leg
    def f(px, py):
        if px < sv:
            return True
        if _bowl_ring(px, py, bw, 0, split, sv, sh):
            return True
        if py >= split - sh:
            # The leg: from the join of the bowl down to the lower right.
            return _segment(px, py, w * 0.45, split - sh / 2.0,
                            w - sv * 0.6, h + 2, sv * 0.62)
        return False
    return f


def glyph_B(w, h, sv, sh):
    mid = h / 2.0
    def f(px, py):
        if px < sv:
            return True
        if _bowl_ring(px, py, w - 2, 0, mid + sh / 2.0, sv, sh):
            return True
        return _bowl_ring(px, py, w, mid - sh / 2.0, h, sv, sh)
    return f


def glyph_I(w, h, sv, sh):
    return lambda px, py: True


def glyph_T(w, h, sv, sh):
    sw = sv + 1
    def f(px, py):
        if py < sh + 0.5:
            return True
        return (w - sw) / 2.0 <= px <= (w + sw) / 2.0
    return f


def glyph_N(w, h, sv, sh):
    def f(px, py):
        if px < sv or px > w - sv:
            return True
        return _segment(px, py, sv * 0.5, -1.0, w - sv * 0.5, h + 1.0,
                        sv * 0.62)
    return f


GLYPHS = {"O": glyph_O, "R": glyph_R, "B": glyph_B, "I": glyph_I,
          "T": glyph_T, "N": glyph_N}


def glyph_mask(ch, w, h, sv, sh, ss=4):
    """Rasterise a glyph into a set of (x, y) pixels of its box."""
    inside = GLYPHS[ch](w, h, sv, sh)
    need = (ss * ss + 1) // 2
    mask = set()
    for y in range(h):
        for x in range(w):
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                        hits += 1
            if hits >= need:
                mask.add((x, y))
    return mask


def draw_outlined(cv, letters, outline=DKBLUE):
    """letters: list of (pixel set in canvas coordinates, fill colour).

    Draws all 1-pixel outlines first, then the fills, so neighbouring
    letters never cut into each other."""
    for mask, _ in letters:
        for (x, y) in mask:
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if (x + dx, y + dy) not in mask:
                        cv.put(x + dx, y + dy, outline)
    for mask, colour in letters:
        for (x, y) in mask:
            cv.put(x, y, colour)


# The name across the top of the panel: (letter, left, width, colour).
TITLE_TOP, TITLE_H = 12, 24
TITLE_SV, TITLE_SH = 5, 4
# The T sits closer to its neighbours because its sides are open.
TITLE = [
    ("O", 14, 26, GREEN),
    ("R", 44, 23, GREEN),
    ("B", 71, 23, GREEN),
    ("I", 98, 6, GREEN),
    ("T", 107, 25, GREEN),
    ("O", 137, 26, RED),
    ("N", 166, 23, YELLOW),
]


def title_letters():
    out = []
    for ch, left, w, colour in TITLE:
        m = glyph_mask(ch, w, TITLE_H, TITLE_SV, TITLE_SH)
        out.append(({(x + left, y + TITLE_TOP) for x, y in m}, colour))
    return out


# --------------------------------------------------------------------------
# Small 5 x 7 font for the button labels.

SMALL_FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def small_text_pixels(text):
    pts = []
    for i, ch in enumerate(text):
        for y, row in enumerate(SMALL_FONT[ch]):
            for x, c in enumerate(row):
                if c == "#":
                    pts.append((i * 6 + x, y))
    return pts, len(text) * 6 - 1, 7


def label_origin(text, cx, cy):
    """Top-left of a label centred on the button centre pixel (cx, cy).

    A label of odd width cannot sit exactly on the centre, so of the two
    nearest placements take the one that leaves the centre pixel itself
    clear: the program samples it as plain button surface."""
    pts, w, h = small_text_pixels(text)
    y0 = cy - h // 2
    for x0 in (cx - w // 2, cx - (w - 1) // 2, cx - w // 2 - 1):
        if (cx - x0, cy - y0) not in pts:
            return x0, y0
    raise ValueError("no clear centre for label %r" % text)


# --------------------------------------------------------------------------
# Round buttons.


def disc_cover(x, y, cx, cy, r, ss=4):
    """True when at least half of pixel (x, y) lies in the disc."""
    hits = 0
    for sy in range(ss):
        for sx in range(ss):
            dx = x + (sx + 0.5) / ss - cx
            dy = y + (sy + 0.5) / ss - cy
            if dx * dx + dy * dy <= r * r:
                hits += 1
    return 2 * hits >= ss * ss


def draw_button(cv, ox, oy, label, lx, ly, pressed):
    """A round button of BUTTON_D pixels in the box with top-left (ox, oy).

    Raised: white rim at the upper left, dark grey at the lower right.
    Pressed: the other way round.  (lx, ly) is the label's top-left."""
    r = BUTTON_D / 2.0
    for y in range(BUTTON_D):
        for x in range(BUTTON_D):
            if not disc_cover(x, y, r, r, r):
                continue
            if disc_cover(x, y, r, r, r - BUTTON_EDGE):
                cv.put(ox + x, oy + y, LTGREY)
                continue
            lit = (x + y + 1 - 2 * r) < 0     # facing the upper left
            if pressed:
                lit = not lit
            cv.put(ox + x, oy + y, WHITE if lit else DKGREY)
    pts, _, _ = small_text_pixels(label)
    for x, y in pts:
        cv.put(lx + x, ly + y, BLACK)


# --------------------------------------------------------------------------
# The pictures.


def make_face():
    cv = Canvas(FACE_W, FACE_H, LTGREY)
    # Sunken bevel: each pixel of the band belongs to its nearest side;
    # top and left are in shadow, bottom and right in light.
    for y in range(BEVEL_T, BEVEL_B + 1):
        for x in range(BEVEL_L, BEVEL_R + 1):
            dt, dl = y - BEVEL_T, x - BEVEL_L
            db, dr = BEVEL_B - y, BEVEL_R - x
            m = min(dt, dl, db, dr)
            if m >= BEVEL_W:
                continue
            # in the two mixed corners the light side wins the diagonal
            shade = min(dt, dl) < min(db, dr)
            cv.put(x, y, DKGREY if shade else WHITE)
    draw_outlined(cv, title_letters())
    for label, (cx, cy), _ in BUTTONS:
        lx, ly = label_origin(label, cx, cy)
        draw_button(cv, cx - BUTTON_D // 2, cy - BUTTON_D // 2,
                    label, lx, ly, pressed=False)
    return cv


def make_pressed(label, centre):
    cx, cy = centre
    ox, oy = cx - BUTTON_D // 2, cy - BUTTON_D // 2
    lx, ly = label_origin(label, cx, cy)
    cv = Canvas(BUTTON_D, BUTTON_D, LTGREY)
    draw_button(cv, 0, 0, label, lx - ox + PRESS_SHIFT[0],
                ly - oy + PRESS_SHIFT[1], pressed=True)
    return cv


# Icon: a round plate with the first two letters of the name.
ICON = 32
ICON_LETTERS_TOP, ICON_LETTERS_H = 7, 17


def make_icon(left_colour, right_colour):
    cv = Canvas(ICON, ICON, BLACK)
    opaque = set()
    r = ICON / 2.0
    for y in range(ICON):
        for x in range(ICON):
            if not disc_cover(x, y, r, r, r):
                continue
            opaque.add((x, y))
            if not disc_cover(x, y, r, r, r - 1):
                # thin dark edge so the plate reads on any background
                cv.put(x, y, DKGREY)
            elif not disc_cover(x, y, r, r, r - 3):
                cv.put(x, y, WHITE)      # the lighter rim
            else:
                cv.put(x, y, LTGREY)
    letters = []
    for ch, left, w, colour in (("O", 4, 12, left_colour),
                                ("R", 17, 11, right_colour)):
        m = glyph_mask(ch, w, ICON_LETTERS_H, 3, 2.5)
        letters.append(({(x + left, y + ICON_LETTERS_TOP) for x, y in m},
                         colour))
    draw_outlined(cv, letters)
    return cv, opaque


# --------------------------------------------------------------------------
# File writers.


def pack_4bpp_rows(cv):
    """Bottom-up rows, two pixels a byte (high nibble first), 4-byte rows."""
    stride = ((cv.w * 4 + 31) // 32) * 4
    out = bytearray()
    for y in range(cv.h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(cv.w):
            c = cv.px[y][x]
            if x % 2 == 0:
                row[x // 2] |= c << 4
            else:
                row[x // 2] |= c
        out += row
    return bytes(out), stride


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


BI_RLE4 = 2


def info_header(w, h, image_size, compression=0):
    # BITMAPINFOHEADER
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, compression, image_size,
                       0, 0, 16, 0)


def rle4_row(v):
    """One row in BI_RLE4: runs of a pair of colours in encoded mode (4
    pixels or more), the rest as literal stretches in absolute mode."""
    out = bytearray()
    literal = []

    def flush():
        while literal:
            chunk, literal[:] = literal[:252], literal[252:]
            if len(chunk) < 3:  # absolute mode takes 3 pixels at least
                for c in chunk:
                    out.extend((1, c << 4))
                continue
            packed = bytearray()
            for k in range(0, len(chunk), 2):
                packed.append(chunk[k] << 4 | (chunk[k + 1] if k + 1 < len(chunk) else 0))
            if len(packed) % 2:
                packed.append(0)  # absolute runs end on a 16-bit boundary
            out.extend((0, len(chunk)))
            out.extend(packed)

    i, n = 0, len(v)
    while i < n:
        a = v[i]
        b = v[i + 1] if i + 1 < n else a
        j = i
        while j < n and j - i < 255 and v[j] == (a if (j - i) % 2 == 0 else b):
            j += 1
        if j - i >= 4 or j == n:
            flush()
            out.extend((j - i, a << 4 | b))
            i = j
        else:
            literal.append(v[i])
            i += 1
    flush()
    return out


def rle4_bits(cv):
    """Bottom-up rows, each ended by an end of line; the last by the end of
    the bitmap."""
    out = bytearray()
    for y in range(cv.h - 1, -1, -1):
        out += rle4_row(cv.px[y]) + b"\0\0"
    out[-1] = 1
    return bytes(out)


def rle4_pixels(data, w, h, path):
    """The pixels of BI_RLE4 bits, top row first."""
    rows = [[0] * w for _ in range(h)]
    x = y = i = 0
    while True:
        assert i + 1 < len(data), "%s: RLE4 bits end without an end of bitmap" % path
        count, value = data[i], data[i + 1]
        i += 2
        if count:
            assert y < h and x + count <= w, "%s: RLE4 run outside the bitmap" % path
            for k in range(count):
                rows[h - 1 - y][x] = value >> 4 if k % 2 == 0 else value & 15
                x += 1
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        else:
            assert value != 2, "%s: RLE4 deltas are not written here" % path
            assert y < h and x + value <= w, "%s: RLE4 run outside the bitmap" % path
            for k in range(value):
                b = data[i + k // 2]
                rows[h - 1 - y][x] = b >> 4 if k % 2 == 0 else b & 15
                x += 1
            nbytes = (value + 1) // 2
            i += nbytes + nbytes % 2
    return rows


def bmp_bytes(cv):
    # Run-length encoded: LoadBitmap decodes BI_RLE4 itself, and the
    # pictures take half the room in the program.
    bits = rle4_bits(cv)
    pal = palette_bytes()
    offset = 14 + 40 + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + info_header(cv.w, cv.h, len(bits), BI_RLE4) + pal + bits


def ico_bytes(cv, opaque):
    # Transparent pixels are black in the colour image and 1 in the mask.
    for y in range(cv.h):
        for x in range(cv.w):
            if (x, y) not in opaque:
                cv.px[y][x] = BLACK
    xor, _ = pack_4bpp_rows(cv)
    mstride = ((cv.w + 31) // 32) * 4
    mask = bytearray()
    for y in range(cv.h - 1, -1, -1):
        row = bytearray(mstride)
        for x in range(cv.w):
            if (x, y) not in opaque:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    image = (info_header(cv.w, cv.h * 2, len(xor) + len(mask)) +
             palette_bytes() + xor + bytes(mask))
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", cv.w, cv.h, 16, 0, 1, 4,
                        len(image), 6 + 16)
    return head + entry + image


def png_bytes(rgb_rows, scale=1):
    h = len(rgb_rows) * scale
    w = len(rgb_rows[0]) * scale
    raw = bytearray()
    for row in rgb_rows:
        line = bytearray([0])
        for p in row:
            line += bytes(p) * scale
        for _ in range(scale):
            raw += line

    def chunk(tag, data):
        body = tag + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------
# Reading back, for --check.


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    assert magic == b"BM", path
    assert size == len(data), path
    (hsize, w, h, planes, bpp, comp, isize, _, _, used,
     _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert hsize == 40 and planes == 1 and bpp == 4 and comp == BI_RLE4, path
    assert h > 0, "%s: rows must be bottom-up" % path
    pal = [struct.unpack_from("<BBBB", data, 54 + 4 * i) for i in range(16)]
    pal = [(r, g, b) for b, g, r, _ in pal]
    assert offset == 54 + 64 and isize == len(data) - offset, path
    px = rle4_pixels(data[offset:], w, h, path)
    return w, h, pal, px


def read_ico(path):
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack_from("<HHH", data, 0) == (0, 1, 1), path
    w, h, ncol, _, planes, bpp, size, off = struct.unpack_from(
        "<BBBBHHII", data, 6)
    assert (w, h, ncol, planes, bpp) == (32, 32, 16, 1, 4), path
    assert off == 22 and off + size == len(data), path
    hs, bw, bh, pl, bb = struct.unpack_from("<IiiHH", data, off)
    assert (hs, bw, bh, pl, bb) == (40, 32, 64, 1, 4), path
    pal = [struct.unpack_from("<BBBB", data, off + 40 + 4 * i)
           for i in range(16)]
    assert [(r, g, b) for b, g, r, _ in pal] == PALETTE, path
    xo = off + 40 + 64
    mo = xo + 16 * 32
    assert mo + 4 * 32 == len(data), path
    px, mask = [], []
    for y in range(32):
        r = data[xo + (31 - y) * 16:]
        px.append([(r[x // 2] >> (4 if x % 2 == 0 else 0)) & 15
                   for x in range(32)])
        m = data[mo + (31 - y) * 4:]
        mask.append([(m[x // 8] >> (7 - x % 8)) & 1 for x in range(32)])
    return px, mask


def check():
    problems = []

    def expect(cond, what):
        print(("  ok   " if cond else "  FAIL ") + what)
        if not cond:
            problems.append(what)

    print("res/art against what this script draws from %s"
          % os.path.relpath(PANEL_FACE_H, ROOT))
    files, _, _ = render()
    for name, data in sorted(files.items()):
        try:
            with open(os.path.join(ART_DIR, name), "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        expect(same, "%s is up to date (else re-run tools/make_art.py)" % name)

    print("face.bmp")
    w, h, pal, px = read_bmp(os.path.join(ART_DIR, "face.bmp"))
    expect((w, h) == (200, 100), "size 200 x 100 (got %d x %d)" % (w, h))
    expect(pal == PALETTE, "standard 16-colour palette")
    rgb = lambda x, y: pal[px[y][x]]
    grey = (192, 192, 192)
    for x, y in cross(*DOT_PATH[0]):
        expect(rgb(x, y) == grey, "light grey at (%d,%d)" % (x, y))
    for (x, y), c, name in [
            ((1, 1), grey, "margin"), ((198, 98), grey, "margin"),
            ((100, 3), (128, 128, 128), "top bevel"),
            ((100, 5), (128, 128, 128), "top bevel"),
            ((3, 50), (128, 128, 128), "left bevel"),
            ((5, 50), (128, 128, 128), "left bevel"),
            ((100, 94), (255, 255, 255), "bottom bevel"),
            ((100, 96), (255, 255, 255), "bottom bevel"),
            ((194, 50), (255, 255, 255), "right bevel"),
            ((196, 50), (255, 255, 255), "right bevel"),
            ((100, 6), grey, "inside the bevel"),
            ((10, 50), grey, "inside the bevel")]:
        expect(rgb(x, y) == c, "%s at (%d,%d) is %s" % (name, x, y, c))
    for label, (cx, cy), _ in BUTTONS:
        expect(rgb(cx, cy) == grey,
               "%s button centre (%d,%d) light grey" % (label, cx, cy))
        expect(rgb(cx - 17, cy - 17) == (255, 255, 255) and
               rgb(cx + 16, cy + 16) == (128, 128, 128),
               "%s button raised (white upper left, grey lower right)" % label)
        ink = [(x, y) for y in range(cy - 24, cy + 24)
               for x in range(cx - 24, cx + 24)
               if px[y][x] in (GREEN, RED, YELLOW, DKBLUE)]
        expect(not ink, "%s button box free of title colours" % label)
    hidden = [p for p in DOT_PATH
              if any(px[y][x] != LTGREY for x, y in cross(*p))]
    on_fill = [p for p in DOT_PATH if px[p[1]][p[0]] in (GREEN, RED, YELLOW)]
    print("  note dot crosses touching the title: %d of 16; centres on a"
          " letter fill: %d %s" % (len(hidden), len(on_fill), on_fill))

    for label, (cx, cy), name in BUTTONS:
        print(name)
        w, h, pal, bp = read_bmp(os.path.join(ART_DIR, name))
        expect((w, h) == (48, 48) and pal == PALETTE,
               "48 x 48, standard palette")
        expect(bp[0][0] == bp[47][47] == bp[0][47] == bp[47][0] == LTGREY,
               "corners light grey")
        expect(bp[7][7] == DKGREY and bp[40][40] == WHITE,
               "sunken (grey upper left, white lower right)")
        # Outside the label, the pressed picture's rim must sit exactly
        # where the face's rim is.
        same = all((bp[y][x] in (WHITE, DKGREY)) ==
                   (px_face(cx - 24 + x, cy - 24 + y) in (WHITE, DKGREY))
                   for y in range(48) for x in range(48))
        expect(same, "rim lines up with the face button")

    for name in ("active.ico", "paused.ico"):
        print(name)
        ip, mask = read_ico(os.path.join(ART_DIR, name))
        expect(mask[0][0] == 1 and mask[31][31] == 1 and mask[16][16] == 0,
               "transparent corners, opaque plate")
        expect(all(ip[y][x] == BLACK for y in range(32) for x in range(32)
                   if mask[y][x]), "transparent pixels black")
        want = (GREEN, RED) if name == "active.ico" else (DKGREEN, DKRED)
        cols = {c for row in ip for c in row}
        expect(set(want) <= cols, "letter colours %s present" % (want,))

    if problems:
        print("%d problem(s)" % len(problems))
        return 1
    print("all checks passed")
    return 0


_face_cache = []


def px_face(x, y):
    if not _face_cache:
        _face_cache.append(read_bmp(os.path.join(ART_DIR, "face.bmp"))[3])
    return _face_cache[0][y][x]


# --------------------------------------------------------------------------


def render():
    """Draws everything: the files of res/art by name, the previews, and
    the face with every button pressed (palette indices)."""
    files, previews = {}, {}

    face = make_face()
    files["face.bmp"] = bmp_bytes(face)
    previews["face"] = face.rgb_rows()

    half = BUTTON_D // 2
    pressed_face = [row[:] for row in face.px]
    for label, centre, name in BUTTONS:
        cv = make_pressed(label, centre)
        files[name] = bmp_bytes(cv)
        previews[name[:-4]] = cv.rgb_rows()
        ox, oy = centre[0] - half, centre[1] - half
        for y in range(BUTTON_D):
            pressed_face[oy + y][ox:ox + BUTTON_D] = cv.px[y]

    for name, cols in (("active", (GREEN, RED)),
                       ("paused", (DKGREEN, DKRED))):
        cv, opaque = make_icon(*cols)
        files[name + ".ico"] = ico_bytes(cv, opaque)
        # previews show the transparent area as a check pattern
        rows = cv.rgb_rows()
        for y in range(ICON):
            for x in range(ICON):
                if (x, y) not in opaque:
                    rows[y][x] = (230, 230, 230) if (x // 4 + y // 4) % 2 \
                        else (255, 255, 255)
        previews[name] = rows
    return files, previews, pressed_face


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--png", metavar="DIR",
                    help="also write PNG previews into DIR")
    ap.add_argument("--scale", type=int, default=4,
                    help="enlargement of the PNG previews (default 4)")
    ap.add_argument("--check", action="store_true",
                    help="verify the files in res/art instead of writing")
    args = ap.parse_args(argv)

    if args.check:
        return check()

    files, previews, pressed_face = render()
    os.makedirs(ART_DIR, exist_ok=True)
    for name, data in sorted(files.items()):
        write(os.path.join(ART_DIR, name), data)

    if args.png:
        os.makedirs(args.png, exist_ok=True)
        # the face with all three buttons pressed, to see that they line up
        previews["face_pressed"] = [[PALETTE[c] for c in row]
                                    for row in pressed_face]
        # the face with the dot drawn at every point of its path
        dotted = [row[:] for row in previews["face"]]
        for p in DOT_PATH:
            for x, y in cross(*p):
                dotted[y][x] = (255, 0, 255)
        previews["face_dotpath"] = dotted
        for name, rows in sorted(previews.items()):
            write(os.path.join(args.png, name + ".png"),
                  png_bytes(rows, args.scale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
