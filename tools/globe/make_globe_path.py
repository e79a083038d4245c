#!/usr/bin/python3
"""Writes ui/theme/GlobePath.{h,cpp}: the brand bar's globe as kelvarine::pathData.

The data is juce::Path's binary stream (what Path::writePathToStream writes and
Path::loadPathFromData reads: 'n' for non-zero winding, then 'm' x y, 'l' x y,
'b' x1 y1 x2 y2 x3 y3 and 'c' records with little-endian 32-bit floats, and 'e'
at the end). The globe fills the 512 x 512 grid exactly: a disc, and twelve
holes wound the other way, cut between its rim, a central meridian, an
elliptical meridian on either side and two parallels: 13 closed sub-paths.
The strokes are heavy because the bar shows the globe about 10 units high.

Python standard library only; --preview FILE also draws it (needs python3-cairo).
  tools/globe/make_globe_path.py [--preview globe.png]
"""
import math
import os
import struct
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HEADER = os.path.join(ROOT, "ui", "theme", "GlobePath.h")
SOURCE = os.path.join(ROOT, "ui", "theme", "GlobePath.cpp")

C = 256.0            # centre of the grid
R = 256.0            # outer rim
RIM = 46.0           # rim thickness
r = R - RIM          # inner edge of the rim; the meridians meet it at the poles
BAND = 20.0          # half width of the central meridian and of the parallels
A_IN, A_OUT = 92.0, 134.0    # half widths of the elliptical meridian's edges at the equator
PARALLEL = 88.0      # offset of the parallels from the equator


def arc(ax, ay, phi0, phi1):
    """Cubic segments along the ellipse (C + ax cos phi, C + ay sin phi) from phi0 to phi1."""
    n = max(1, int(math.ceil(abs(phi1 - phi0) / (math.pi / 2) - 1e-9)))
    d = (phi1 - phi0) / n
    k = 4.0 / 3.0 * math.tan(d / 4.0)
    segs = []
    for i in range(n):
        a0, a1 = phi0 + i * d, phi0 + (i + 1) * d
        p0 = (C + ax * math.cos(a0), C + ay * math.sin(a0))
        p1 = (C + ax * math.cos(a1), C + ay * math.sin(a1))
        c1 = (p0[0] - k * ax * math.sin(a0), p0[1] + k * ay * math.cos(a0))
        c2 = (p1[0] + k * ax * math.sin(a1), p1[1] - k * ay * math.cos(a1))
        segs.append(("b", p0, c1, c2, p1))
    return segs


def line(p0, p1):
    return [("l", p0, p1)]


def on_circle(radius, phi):
    return (C + radius * math.cos(phi), C + radius * math.sin(phi))


def left_angle(d, semi):
    """The angle of the left-hand point at height C + d on an ellipse of vertical semi-axis `semi`."""
    return math.pi - math.asin(d / semi)


def tiles_left():
    """The six holes of the left half, top to bottom, as closed segment lists."""
    holes = []
    p_top, p_bot = -PARALLEL - BAND, -PARALLEL + BAND        # upper parallel's edges
    pole = 1.5 * math.pi
    # outer column: between the rim and the outer ellipse
    a = left_angle(p_top, r)
    holes.append(arc(r, r, pole, a) + line(on_circle(r, a), (C + A_OUT * math.cos(a), C + r * math.sin(a)))
                 + arc(A_OUT, r, a, pole))
    a0, a1 = left_angle(p_bot, r), left_angle(-p_bot, r)
    holes.append(arc(r, r, a0, a1) + line(on_circle(r, a1), (C + A_OUT * math.cos(a1), C + r * math.sin(a1)))
                 + arc(A_OUT, r, a1, a0) + line((C + A_OUT * math.cos(a0), C + r * math.sin(a0)), on_circle(r, a0)))
    # inner column: between the inner ellipse and the central meridian
    top = 2 * math.pi - math.acos(-BAND / A_IN)        # where the inner ellipse meets the meridian's edge
    a = left_angle(p_top, r)
    e_top = (C + A_IN * math.cos(top), C + r * math.sin(top))
    e_a = (C + A_IN * math.cos(a), C + r * math.sin(a))
    holes.append(arc(A_IN, r, top, a) + line(e_a, (C - BAND, e_a[1])) + line((C - BAND, e_a[1]), e_top))
    e0 = (C + A_IN * math.cos(a0), C + r * math.sin(a0))
    e1 = (C + A_IN * math.cos(a1), C + r * math.sin(a1))
    holes.append(line(e0, (C - BAND, e0[1])) + line((C - BAND, e0[1]), (C - BAND, e1[1])) + line((C - BAND, e1[1]), e1)
                 + arc(A_IN, r, a1, a0))
    # the lower row mirrors the upper one
    for hole in (holes[0], holes[2]):
        holes.append(mirror(hole, vertical=True))
    return holes


def mirror(segs, vertical=False):
    def m(p):
        return (p[0], 2 * C - p[1]) if vertical else (2 * C - p[0], p[1])
    return [(s[0],) + tuple(m(p) for p in s[1:]) for s in segs]


def reverse(segs):
    out = []
    for s in reversed(segs):
        if s[0] == "l":
            out.append(("l", s[2], s[1]))
        else:
            out.append(("b", s[4], s[3], s[2], s[1]))
    return out


def signed_area(segs):
    pts = []
    for s in segs:
        if s[0] == "l":
            pts += [s[1]]
        else:
            p0, c1, c2, p1 = s[1:]
            for i in range(16):
                t = i / 16.0
                u = 1 - t
                pts.append(tuple(u ** 3 * p0[j] + 3 * u * u * t * c1[j] + 3 * u * t * t * c2[j] + t ** 3 * p1[j]
                                 for j in range(2)))
    return 0.5 * sum(pts[i][0] * pts[i - 1][1] - pts[i - 1][0] * pts[i][1] for i in range(len(pts)))


def sub_paths():
    disc = arc(R, R, 0.0, 2 * math.pi)
    holes = tiles_left()
    holes += [mirror(h) for h in holes]
    # holes wind against the disc, so non-zero winding leaves them empty
    sign = math.copysign(1.0, signed_area(disc))
    holes = [h if math.copysign(1.0, signed_area(h)) != sign else reverse(h) for h in holes]
    return [disc] + holes


def encode(paths):
    def f(v):
        return struct.pack("<f", round(v, 3))
    out = bytearray(b"n")
    for segs in paths:
        start = segs[0][1]
        out += b"m" + f(start[0]) + f(start[1])
        for s in segs:
            if s[0] == "l":
                out += b"l" + f(s[2][0]) + f(s[2][1])
            else:
                out += b"b" + b"".join(f(p[0]) + f(p[1]) for p in s[2:])
        out += b"c"
    out += b"e"
    return bytes(out)


def write_sources(data):
    with open(HEADER, "w") as h:
        h.write("#pragma once\n\n"
                "// Generated by tools/globe/make_globe_path.py; edit that script, not this file.\n\n"
                "#include <cstddef>\n\n"
                "namespace kelvarine\n{\n"
                "    // The brand bar's globe: juce::Path binary data (Path::loadPathFromData) filling the\n"
                "    // 512 x 512 grid, non-zero winding, a disc with twelve holes between its meridians\n"
                "    // and parallels (13 closed sub-paths).\n"
                "    inline constexpr std::size_t pathDataSize = %d;\n"
                "    extern const unsigned char pathData[pathDataSize];\n"
                "}\n" % len(data))
    rows = []
    for i in range(0, len(data), 16):
        rows.append("        " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    with open(SOURCE, "w") as s:
        s.write("// Generated by tools/globe/make_globe_path.py; edit that script, not this file.\n\n"
                "#include \"ui/theme/GlobePath.h\"\n\n"
                "namespace kelvarine\n{\n"
                "    const unsigned char pathData[pathDataSize] = {\n"
                + "\n".join(rows) + "\n    };\n}\n")


def preview(paths, out):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawing"))
    import velloro_draw as vd
    size = 640
    c = vd.Canvas(size, size)
    c.clear(0xff1a1a1e)
    cr = c.cr
    # full size, and as the bar shows it at the largest and the default window width
    for side, x0, y0 in ((512, 64, 64), (22, 16, 16), (14, 48, 16)):
        cr.save()
        cr.translate(x0, y0)
        cr.scale(side / 512.0, side / 512.0)
        cr.new_path()
        for segs in paths:
            cr.move_to(*segs[0][1])
            for s in segs:
                if s[0] == "l":
                    cr.line_to(*s[2])
                else:
                    cr.curve_to(*s[2], *s[3], *s[4])
            cr.close_path()
        cr.set_fill_rule(vd.cairo.FILL_RULE_WINDING)
        c.fill(0xff6cc4ff)
        cr.restore()
    c.save(out)


def main():
    paths = sub_paths()
    data = encode(paths)
    if "--preview" in sys.argv:
        preview(paths, sys.argv[sys.argv.index("--preview") + 1])
    write_sources(data)
    print("kelvarine::pathData: %d bytes, %d sub-paths" % (len(data), len(paths)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
