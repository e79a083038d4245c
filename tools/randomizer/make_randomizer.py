#!/usr/bin/python3
"""Draws resources/images/randomizer.png, 276 x 36: the face of the three randomizer buttons.

A button is 92 x 12 units and draws the image shrunk to fit under its centred
caption, so the image is three times the button: sharp up to the largest window.
Where the click lands sets the amount, 0 at the left edge and 1 at the right, so
the face is a ramp that grows from left to right between two dice, a one and a
six. The ramp stays faint where the caption sits. Transparent background; the
same image serves both themes.

Needs Debian's python3-cairo:  tools/randomizer/make_randomizer.py [output.png]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawing"))
import velloro_draw as vd  # noqa: E402

W, H = 276, 36
OUT = os.path.join(vd.IMAGES, "randomizer.png")

FACE_TOP, FACE_BOTTOM = 0xfff2f2f6, 0xffc9c9d2
EDGE = 0xff5a5a66
PIP = 0xff1a1a1e
ACCENT = 0xff42a2f2

PIPS = {1: [(0, 0)], 6: [(-1, -1), (-1, 0), (-1, 1), (1, -1), (1, 0), (1, 1)]}


def die(c, cx, cy, side, angle, pips):
    cr = c.cr
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(math.radians(angle))
    h = side / 2
    c.rounded_rect(-h, -h, side, side, side * 0.22)
    g = vd.cairo.LinearGradient(0, -h, 0, h)
    g.add_color_stop_rgba(0, *vd.rgba(FACE_TOP))
    g.add_color_stop_rgba(1, *vd.rgba(FACE_BOTTOM))
    cr.set_source(g)
    cr.fill_preserve()
    c.stroke(EDGE, 1.2)
    step = side * 0.27
    for px, py in PIPS[pips]:
        c.circle(px * step, py * step, side * (0.12 if pips == 1 else 0.085))
        c.fill(PIP)
    cr.restore()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    c = vd.Canvas(W, H)
    c.clear(0x00000000)
    cr = c.cr

    # the amount ramp, from nothing at the left to full height at the right
    x0, x1, base, top = 40.0, 236.0, 31.0, 6.0
    cr.new_path()
    cr.move_to(x0, base)
    cr.line_to(x1, top)
    cr.line_to(x1, base)
    cr.close_path()
    g = vd.cairo.LinearGradient(x0, 0, x1, 0)
    g.add_color_stop_rgba(0.0, *vd.rgba(0x0042a2f2))
    g.add_color_stop_rgba(0.5, *vd.rgba(0x2642a2f2))
    g.add_color_stop_rgba(1.0, *vd.rgba(0x8c42a2f2))
    cr.set_source(g)
    cr.fill()
    c.polyline([(x0, base + 0.5), (x1, base + 0.5)])
    c.stroke(0x5542a2f2, 1.0)
    c.polyline([(x0, base), (x1, top)])
    c.stroke(0x9942a2f2, 1.4)

    die(c, 20.0, 18.0, 26.0, -9.0, 1)
    die(c, 256.0, 18.0, 26.0, 8.0, 6)
    c.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
