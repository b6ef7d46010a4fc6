#!/usr/bin/env python3
"""Draws the download clip and writes it as resources/download.avi.

The clip is what the animation control of the "File Download" dialog plays: a sheet of paper
flies from a globe at the left into a folder at the right, which opens as the sheet arrives and
closes behind it. It is a RIFF AVI with one video stream ('vids', handler 'mrle'), 31 frames of
272 x 60 pixels at 15 frames a second, 8 bits per pixel with a 256-colour palette, RLE8: frame 0
is a key frame, the others carry only the pixels that change. The background is magenta
(255, 0, 255); the control's transparent style replaces that colour, taken from the first pixel,
with the dialog's.

Standard library only, so that regenerating needs nothing but python3:
    python3 resources/clip/make_download_clip.py [--output PATH]
"""

import argparse
import math
import os
import struct
import sys

WIDTH = 272
HEIGHT = 60
FRAME_COUNT = 31
FRAMES_PER_SECOND = 15
MICROSECONDS_PER_FRAME = 66667  # 1,000,000 / 15, rounded

MAGENTA = (255, 0, 255)
BACKGROUND = 0  # palette index of the magenta background


# --- Palette -------------------------------------------------------------------------------------
# Index 0 is the background. Each material gets a ramp of shades from dark to highlight; drawing
# picks a shade from a lightness in [0, 1], where 0.75 is the material's own colour.

def shade_ramp(base, count, dark=0.3, highlight=0.6):
    colours = []
    for i in range(count):
        s = i / (count - 1)
        if s <= 0.75:
            k = dark + (1.0 - dark) * (s / 0.75)
            colour = [b * k for b in base]
        else:
            k = (s - 0.75) / 0.25 * highlight
            colour = [b + (255 - b) * k for b in base]
        colours.append(tuple(int(round(c)) for c in colour))
    return colours


class Palette:
    def __init__(self):
        self.colours = [MAGENTA]
        self.ramps = {}

    def add_ramp(self, name, base, count, **kwargs):
        self.ramps[name] = (len(self.colours), count)
        self.colours.extend(shade_ramp(base, count, **kwargs))

    def shade(self, name, lightness):
        first, count = self.ramps[name]
        step = int(round(min(max(lightness, 0.0), 1.0) * (count - 1)))
        return first + step

    def rgbquads(self):
        """The 256 entries as stored in the bitmap header: blue, green, red, reserved."""
        entries = self.colours + [(0, 0, 0)] * (256 - len(self.colours))
        return b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in entries)


def make_palette():
    palette = Palette()
    palette.add_ramp("ocean", (40, 110, 205), 32)
    palette.add_ramp("land", (70, 165, 60), 32)
    palette.add_ramp("paper", (246, 246, 240), 24, dark=0.4, highlight=1.0)
    palette.add_ramp("ink", (90, 100, 120), 8)
    palette.add_ramp("folder", (236, 184, 64), 32, dark=0.35, highlight=0.55)
    assert len(palette.colours) <= 256
    assert palette.colours.count(MAGENTA) == 1
    return palette


# --- Drawing -------------------------------------------------------------------------------------

class Canvas:
    def __init__(self):
        self.rows = [bytearray([BACKGROUND]) * WIDTH for _ in range(HEIGHT)]

    def draw(self, box, sample, outline, subsamples=3):
        """Paints one shape. sample(x, y) gives the palette index at a point, or None outside the
        shape. A pixel belongs to the shape when most of its sub-samples hit it (hard edges, so no
        pink fringe is left when the magenta turns transparent); it takes the colour at its centre,
        and the shape's border pixels take the outline colour."""
        x0, y0, x1, y1 = (int(math.floor(box[0])), int(math.floor(box[1])),
                          int(math.ceil(box[2])), int(math.ceil(box[3])))
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, WIDTH), min(y1, HEIGHT)
        offsets = [(i + 0.5) / subsamples for i in range(subsamples)]
        covered = {}
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = [c for oy in offsets for ox in offsets
                        for c in [sample(x + ox, y + oy)] if c is not None]
                if 2 * len(hits) > subsamples * subsamples:
                    centre = sample(x + 0.5, y + 0.5)
                    covered[(x, y)] = centre if centre is not None else hits[0]
        for (x, y), colour in covered.items():
            border = any((x + dx, y + dy) not in covered
                         for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            self.rows[y][x] = outline if border and outline is not None else colour


def smoothstep(s):
    s = min(max(s, 0.0), 1.0)
    return s * s * (3.0 - 2.0 * s)


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


LIGHT = normalise((-0.55, -0.65, 0.75))     # from the upper left, in front; y points down
HALFWAY = normalise((LIGHT[0], LIGHT[1], LIGHT[2] + 1.0))

# The globe.
GLOBE_X, GLOBE_Y, GLOBE_RADIUS = 34.0, 30.0, 23.0
GLOBE_TILT = math.radians(22.0)             # the north pole leans towards the viewer

# Continents as unions of round patches (latitude, longitude, radius in degrees), longitude 0
# facing the viewer.
CONTINENTS = [
    (52, -45, 15), (40, -32, 12), (24, -20, 8), (12, -12, 6), (-6, -4, 10), (-22, 0, 11),
    (-38, -4, 7), (-50, -8, 4), (62, -20, 7),
    (48, 52, 10), (54, 72, 13), (30, 58, 8), (8, 62, 13), (-8, 68, 12), (-24, 66, 8),
]
CONTINENT_PATCHES = [(math.radians(la), math.radians(lo), math.cos(math.radians(r)))
                     for la, lo, r in CONTINENTS]


def is_land(lat, lon):
    sin_lat, cos_lat = math.sin(lat), math.cos(lat)
    for p_lat, p_lon, cos_radius in CONTINENT_PATCHES:
        cos_distance = sin_lat * math.sin(p_lat) + cos_lat * math.cos(p_lat) * math.cos(lon - p_lon)
        if cos_distance > cos_radius:
            return True
    return False


def globe_sample(palette):
    cos_tilt, sin_tilt = math.cos(GLOBE_TILT), math.sin(GLOBE_TILT)

    def sample(px, py):
        nx = (px - GLOBE_X) / GLOBE_RADIUS
        ny = (py - GLOBE_Y) / GLOBE_RADIUS
        d2 = nx * nx + ny * ny
        if d2 > 1.0:
            return None
        nz = math.sqrt(1.0 - d2)
        diffuse = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
        lightness = 0.2 + 0.62 * diffuse
        # Into the globe's own frame: undo the tilt.
        up = -(ny * cos_tilt - nz * sin_tilt)
        depth = ny * sin_tilt + nz * cos_tilt
        lat = math.asin(max(-1.0, min(1.0, up)))
        lon = math.atan2(nx, depth)
        if is_land(lat, lon):
            return palette.shade("land", lightness)
        glint = max(0.0, nx * HALFWAY[0] + ny * HALFWAY[1] + nz * HALFWAY[2]) ** 28
        return palette.shade("ocean", lightness + 0.45 * glint)

    return sample


# The folder: a back cover with a tab, and a front cover hinged at the bottom that tips towards
# the viewer to open.
FOLDER_LEFT, FOLDER_RIGHT = 210.0, 264.0
FOLDER_TOP, FOLDER_BOTTOM = 15.0, 54.0
FOLDER_TAB_RIGHT, FOLDER_TAB_TOP = 230.0, 10.0
FRONT_TOP_CLOSED = 21.0
FRONT_TOP_OPEN = 41.0
FRONT_SPREAD_OPEN = 3.0                   # the open top edge comes closer, so it looks wider


def folder_back_sample(palette):
    def sample(px, py):
        if not (FOLDER_LEFT <= px <= FOLDER_RIGHT and FOLDER_TAB_TOP <= py <= FOLDER_BOTTOM):
            return None
        if py < FOLDER_TOP:
            # The tab, with a sloping right edge.
            if px > FOLDER_TAB_RIGHT + (py - FOLDER_TAB_TOP) * 1.2:
                return None
            return palette.shade("folder", 0.68)
        depth = (py - FOLDER_TOP) / (FOLDER_BOTTOM - FOLDER_TOP)
        return palette.shade("folder", 0.64 - 0.22 * depth)

    return sample


def folder_front_sample(palette, opening):
    top = FRONT_TOP_CLOSED + (FRONT_TOP_OPEN - FRONT_TOP_CLOSED) * opening
    spread = FRONT_SPREAD_OPEN * opening
    height = FOLDER_BOTTOM - top

    def sample(px, py):
        if not (top <= py <= FOLDER_BOTTOM):
            return None
        rise = (FOLDER_BOTTOM - py) / height          # 0 at the hinge, 1 at the top edge
        left = FOLDER_LEFT - spread * rise
        right = FOLDER_RIGHT + spread * rise
        if not (left <= px <= right):
            return None
        across = (px - left) / (right - left)
        lightness = 0.74 + 0.12 * opening + 0.08 * rise - 0.06 * across
        if py - top < 1.6:                            # the rounded top edge catches the light
            lightness += 0.14
        return palette.shade("folder", lightness)

    return sample


FOLDER_BOX = (FOLDER_LEFT - FRONT_SPREAD_OPEN - 1, FOLDER_TAB_TOP - 1,
              FOLDER_RIGHT + FRONT_SPREAD_OPEN + 1, FOLDER_BOTTOM + 1)

# The sheet of paper: portrait, with a folded top-right corner and a few lines of text.
SHEET_HALF_WIDTH, SHEET_HALF_HEIGHT, SHEET_FOLD = 7.5, 9.5, 4.5
SHEET_LINES = [(-5.0, 1.5, "title"), (-2.0, 4.5, "text"), (1.0, 3.0, "text"),
               (4.0, 4.5, "text"), (7.0, 0.5, "text")]     # (row, end of the line, kind)


def sheet_sample(palette, cx, cy, angle, facing, clip_bottom):
    """facing is the cosine of the sheet's turn about its vertical axis: 1 shows the front,
    -1 the back, near 0 the sheet is seen edge-on."""
    cos_a, sin_a = math.cos(angle), math.sin(angle)
    min_facing = 1.2 / SHEET_HALF_WIDTH            # keep an edge-on sheet a visible sliver
    squeeze = facing if abs(facing) > min_facing else math.copysign(min_facing, facing)
    front = facing >= 0.0

    def sample(px, py):
        if py >= clip_bottom:
            return None
        dx, dy = px - cx, py - cy
        u = (dx * cos_a + dy * sin_a) / squeeze
        v = -dx * sin_a + dy * cos_a
        if abs(u) > SHEET_HALF_WIDTH or abs(v) > SHEET_HALF_HEIGHT:
            return None
        into_corner = (u - (SHEET_HALF_WIDTH - SHEET_FOLD)) + ((-SHEET_HALF_HEIGHT + SHEET_FOLD) - v)
        if into_corner > SHEET_FOLD:
            return None
        lit = 0.72 + 0.16 * abs(facing) - 0.05 * (u / SHEET_HALF_WIDTH) - 0.05 * (v / SHEET_HALF_HEIGHT)
        if into_corner > 0.0:
            return palette.shade("paper", lit - 0.22)          # the folded-over corner
        if not front:
            return palette.shade("paper", lit - 0.12)
        for row, end, kind in SHEET_LINES:
            if abs(v - row) <= 0.6 and -SHEET_HALF_WIDTH + 2.5 <= u <= end:
                return palette.shade("ocean", 0.45) if kind == "title" else palette.shade("ink", 0.55)
        return palette.shade("paper", lit)

    reach = math.hypot(SHEET_HALF_WIDTH, SHEET_HALF_HEIGHT) + 1
    return sample, (cx - reach, cy - reach, cx + reach, cy + reach)


# --- Timing --------------------------------------------------------------------------------------

FLIGHT_FRAMES = 25                     # the sheet leaves the globe at frame 0, is in at frame 25
OPEN_START, OPEN_END = 13, 19          # the folder opens ...
CLOSE_START, CLOSE_END = 25, 30        # ... and closes again; closed at frames 30 and 0

# The flight path, a cubic Bezier curve from behind the globe, over the top, down into the folder.
PATH = [(GLOBE_X + 10.0, GLOBE_Y - 2.0), (105.0, 2.0), (228.0, -6.0), (237.0, 40.0)]


def bezier(points, t):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = points
    a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t ** 2, t ** 3
    return a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3


def folder_opening(frame):
    if frame < OPEN_START or frame >= CLOSE_END:
        return 0.0
    if frame < OPEN_END:
        return smoothstep((frame - OPEN_START) / (OPEN_END - OPEN_START))
    if frame < CLOSE_START:
        return 1.0
    return 1.0 - smoothstep((frame - CLOSE_START) / (CLOSE_END - CLOSE_START))


def draw_frame(palette, frame):
    canvas = Canvas()
    outline_ocean = palette.shade("ocean", 0.0)
    outline_folder = palette.shade("folder", 0.05)
    outline_paper = palette.shade("paper", 0.2)

    canvas.draw(FOLDER_BOX, folder_back_sample(palette), outline_folder, subsamples=1)

    if frame <= FLIGHT_FRAMES:
        s = frame / FLIGHT_FRAMES
        t = s * (1.0 + 0.35 * (1.0 - s))                         # launched fast, slowing down
        cx, cy = bezier(PATH, t)
        turning = min(t / 0.8, 1.0)                                 # one full turn, done
        angle = 0.4 * math.sin(2 * math.pi * turning)               # before the drop
        facing = math.cos(2 * math.pi * turning)
        sample, box = sheet_sample(palette, cx, cy, angle, facing, FOLDER_BOTTOM - 2)
        canvas.draw(box, sample, outline_paper)

    canvas.draw(FOLDER_BOX, folder_front_sample(palette, folder_opening(frame)), outline_folder)

    # Drawn last: the sheet starts out hidden behind the globe.
    canvas.draw((GLOBE_X - GLOBE_RADIUS - 1, GLOBE_Y - GLOBE_RADIUS - 1,
                 GLOBE_X + GLOBE_RADIUS + 1, GLOBE_Y + GLOBE_RADIUS + 1),
                globe_sample(palette), outline_ocean, subsamples=1)
    return canvas.rows


# --- RLE8 ----------------------------------------------------------------------------------------
# Rows are stored bottom-up. A row is a sequence of encoded runs (count, index) and absolute runs
# (0, count >= 3, indices, padded to a 16-bit boundary). 0 0 ends a row, 0 1 ends the bitmap, and
# 0 2 dx dy moves right by dx and up the bitmap by dy rows, leaving the pixels passed over as the
# previous frame had them. Frame 0 is a key frame that sets every pixel; each later frame carries
# only what changed, so that the still globe and folder are stored once.

SKIP_WORTH = 4    # an unchanged gap shorter than this is cheaper sent again than skipped


def encode_pixels(pixels):
    out = bytearray()
    i, n = 0, len(pixels)
    while i < n:
        run = 1
        while i + run < n and run < 255 and pixels[i + run] == pixels[i]:
            run += 1
        if run >= 2:
            out += bytes((run, pixels[i]))
            i += run
            continue
        end = i
        while end < n and end - i < 255:
            if end + 2 < n and pixels[end] == pixels[end + 1] == pixels[end + 2]:
                break
            end += 1
        literal = pixels[i:end]
        if len(literal) >= 3:
            out += bytes((0, len(literal))) + literal
            if len(literal) % 2:
                out.append(0)
        else:
            for index in literal:
                out += bytes((1, index))
        i = end
    return out


def encode_key_frame(rows):
    out = bytearray()
    bottom_up = list(reversed(rows))
    for number, row in enumerate(bottom_up):
        out += encode_pixels(row)
        out += b"\x00\x01" if number == len(bottom_up) - 1 else b"\x00\x00"
    return bytes(out)


def changed_spans(old, new):
    spans = []
    x, n = 0, len(new)
    while x < n:
        if old[x] == new[x]:
            x += 1
            continue
        start = last = x
        while x < n and x - last < SKIP_WORTH:
            if old[x] != new[x]:
                last = x
            x += 1
        spans.append((start, last + 1))
        x = last + 1
    return spans


def move_to(x, y, to_x, to_y):
    """Escapes that take the pen from (x, y) forward to (to_x, to_y), rows counted bottom-up."""
    out = bytearray()
    if to_y > y and to_x < x:
        out += b"\x00\x00"
        x, y = 0, y + 1
    while (x, y) != (to_x, to_y):
        dx, dy = min(to_x - x, 255), min(to_y - y, 255)
        out += bytes((0, 2, dx, dy))
        x, y = x + dx, y + dy
    return out


def encode_delta_frame(previous, rows):
    out = bytearray()
    x = y = 0
    for row_number, (old, new) in enumerate(zip(reversed(previous), reversed(rows))):
        for start, end in changed_spans(old, new):
            out += move_to(x, y, start, row_number)
            out += encode_pixels(new[start:end])
            x, y = end, row_number
    out += b"\x00\x01"
    return bytes(out)


def decode_rle8(data, previous):
    """Only to check the encoder: applies one encoded frame to a copy of the previous one."""
    rows = [bytearray(row) for row in reversed(previous)]
    x = y = i = 0
    while True:
        count, value = data[i], data[i + 1]
        i += 2
        if count:
            rows[y][x:x + count] = bytes([value]) * count
            x += count
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        elif value == 2:
            x, y = x + data[i], y + data[i + 1]
            i += 2
        else:
            rows[y][x:x + value] = data[i:i + value]
            x += value
            i += value + (value & 1)
    assert i == len(data) and all(len(row) == WIDTH for row in rows) and len(rows) == HEIGHT
    return list(reversed(rows))


# --- AVI -----------------------------------------------------------------------------------------

AVIF_HASINDEX = 0x10
AVIIF_KEYFRAME = 0x10
BI_RLE8 = 1


def chunk(fourcc, data):
    padding = b"\x00" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + padding


def riff_list(kind, fourcc, body):
    return chunk(kind, fourcc + body)


def build_avi(palette, frames):
    largest = max(len(f) for f in frames)
    main_header = struct.pack(
        "<10I4I",
        MICROSECONDS_PER_FRAME,
        largest * FRAMES_PER_SECOND,      # dwMaxBytesPerSec
        0,                                # dwPaddingGranularity
        AVIF_HASINDEX,
        len(frames),                      # dwTotalFrames
        0,                                # dwInitialFrames
        1,                                # dwStreams
        largest,                          # dwSuggestedBufferSize: the control reads this much per frame
        WIDTH, HEIGHT,
        0, 0, 0, 0)
    stream_header = struct.pack(
        "<4s4sIHHIIIIIIII4h",
        b"vids", b"mrle",
        0,                                # dwFlags
        0, 0,                             # wPriority, wLanguage
        0,                                # dwInitialFrames
        1, FRAMES_PER_SECOND,             # dwScale, dwRate: 15 frames a second
        0, len(frames),                   # dwStart, dwLength
        largest,                          # dwSuggestedBufferSize
        0xFFFFFFFF,                       # dwQuality: default
        0,                                # dwSampleSize: frames vary in size
        0, 0, WIDTH, HEIGHT)              # rcFrame
    bitmap_info = struct.pack(
        "<IiiHHIIiiII",
        40, WIDTH, HEIGHT, 1, 8, BI_RLE8,
        WIDTH * HEIGHT,                   # biSizeImage: the decoded frame
        0, 0,
        256, 0) + palette.rgbquads()      # biClrUsed, biClrImportant

    header_list = riff_list(b"LIST", b"hdrl",
                            chunk(b"avih", main_header)
                            + riff_list(b"LIST", b"strl",
                                        chunk(b"strh", stream_header) + chunk(b"strf", bitmap_info)))
    movi_body = bytearray()
    index = bytearray()
    for number, frame in enumerate(frames):
        offset = 4 + len(movi_body)       # from the 'movi' tag, as the index counts
        movi_body += chunk(b"00dc", frame)
        flags = AVIIF_KEYFRAME if number == 0 else 0
        index += struct.pack("<4sIII", b"00dc", flags, offset, len(frame))
    body = header_list + riff_list(b"LIST", b"movi", bytes(movi_body)) + chunk(b"idx1", bytes(index))
    return riff_list(b"RIFF", b"AVI ", body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(here, "..", "download.avi"),
                        help="where to write the clip (default: resources/download.avi)")
    args = parser.parse_args()

    palette = make_palette()
    frames = []
    shown = Canvas().rows                 # the decoder's view, to check every frame against
    for number in range(FRAME_COUNT):
        rows = draw_frame(palette, number)
        encoded = encode_key_frame(rows) if number == 0 else encode_delta_frame(shown, rows)
        shown = decode_rle8(encoded, shown)
        if shown != rows:
            sys.exit("RLE8 round trip failed on frame %d" % number)
        frames.append(encoded)
    avi = build_avi(palette, frames)
    with open(args.output, "wb") as out:
        out.write(avi)
    print("%s: %d bytes, %d frames" % (os.path.normpath(args.output), len(avi), len(frames)))


if __name__ == "__main__":
    main()
