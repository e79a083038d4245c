#!/usr/bin/python3
"""Draws the brand images in resources/images/, on transparent backgrounds:

  kelvarinelogomono.png     1212 x 250  the maker's logo for the dark theme: one light grey,
                                        the K cut out of its square
  kelvarinelogoduotone.png  1212 x 250  the same for the light theme: a blue square with a white
                                        K, the name in charcoal
  velloro_logo_small.png     600 x 200  the product logo ("Velloro Synth"), drawn at half
                                        opacity over either theme

The brand bar shows the maker's logo about 19 units high (14 to 46 pixels from the
smallest to the largest window), so the mark is a heavy square and the name a bold
serif. Type: Cibreo (the name) and Arvin Bold, the embedded fonts.

Needs Debian's python3-cairo:  tools/brand/make_brand.py [output folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawing"))
import velloro_draw as vd  # noqa: E402

LIGHT = 0xffd6d6dc      # mono: one light grey for the dark theme
CHARCOAL = 0xff1c1c23   # duotone: the name
BLUE = 0xff2474c4       # duotone: the square, a deeper accent blue that holds on light grey
WHITE = 0xffffffff
ACCENT = 0xff42a2f2


def spaced(c, x, y, s, size, colour, family="Cibreo", bold=False, tracking=0.0):
    """Draws s letter by letter with extra tracking (a fraction of the size); returns the width."""
    x0 = x
    for ch in s:
        x += c.text(x, y, ch, size, colour, bold=bold, family=family) + tracking * size
    return x - x0 - tracking * size


def spaced_width(c, s, size, family="Cibreo", bold=False, tracking=0.0):
    return sum(c.text_width(ch, size, bold, family) for ch in s) + tracking * size * (len(s) - 1)


def k_mark(x, y, side):
    """The K of the mark in a square at (x, y): a stem, an arm from the stem up to the
    right, and a leg branching off that arm down to the right; polygons, one per stroke."""
    u = side / 100.0
    w = 15.0 * u                      # stroke
    sx = x + 30 * u                   # stem's left edge
    top, bottom = y + 20 * u, y + 80 * u

    def stroke(p0, p1):
        (x0, y0), (x1, y1) = p0, p1
        d = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / d * w / 2, (x1 - x0) / d * w / 2
        return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]

    arm0, arm1 = (sx + w / 2, y + 60 * u), (x + 72 * u, top + w * 0.36)
    branch = tuple(a + (b - a) * 0.36 for a, b in zip(arm0, arm1))
    return [[(sx, top), (sx + w, top), (sx + w, bottom), (sx, bottom)],
            stroke(arm0, arm1),
            stroke(branch, (x + 75 * u, bottom - w * 0.34))]


def maker_logo(out, duotone):
    W, H = 1212, 250
    c = vd.Canvas(W, H)
    c.clear(0x00000000)
    cr = c.cr
    side, mx, my = 226.0, 10.0, 12.0
    square = BLUE if duotone else LIGHT
    c.rounded_rect(mx, my, side, side, side * 0.2)
    c.fill(square)
    # the K: white on blue, or cut out of the light square so the bar's background shows
    cr.save()
    if not duotone:
        cr.set_operator(vd.cairo.OPERATOR_CLEAR)
    for polygon in k_mark(mx, my, side):
        c.polyline(polygon)
        cr.close_path()
        c.fill(WHITE)
    cr.restore()

    name, tracking = "KELVARINE", 0.075
    left = mx + side + 44
    size = 100.0
    size *= (W - 8 - left) / spaced_width(c, name, size, tracking=tracking)
    c.set_font(size, family="Cibreo")
    cap = -c.cr.text_extents("E").y_bearing
    baseline = my + side / 2 + cap / 2
    spaced(c, left, baseline, name, size, CHARCOAL if duotone else LIGHT, tracking=tracking)
    c.save(out)


def product_logo(out):
    W, H = 600, 200
    c = vd.Canvas(W, H)
    c.clear(0x00000000)
    cr = c.cr
    word, size = "Velloro", 150.0
    width = c.text_width(word, size, family="Cibreo")
    size *= (W - 44) / width
    x0, base = 14.0, 128.0
    # the name in the accent blue, lighter at the top
    c.text_path(x0, base, word, size, family="Cibreo")
    g = vd.cairo.LinearGradient(0, base - size * 0.75, 0, base)
    g.add_color_stop_rgba(0, *vd.rgba(0xff8fd0ff))
    g.add_color_stop_rgba(1, *vd.rgba(ACCENT))
    cr.set_source(g)
    cr.fill()
    # a sine sweep under the name, fading out towards "SYNTH"
    cr.new_path()
    for i in range(0, 361):
        t = i / 360.0
        x = x0 + 6 + t * 330
        y = base + 26 + 12 * math.sin(t * 3 * 2 * math.pi) * (1 - t) ** 0.6
        (cr.move_to if i == 0 else cr.line_to)(x, y)
    g = vd.cairo.LinearGradient(x0, 0, x0 + 336, 0)
    g.add_color_stop_rgba(0, *vd.rgba(ACCENT))
    g.add_color_stop_rgba(1, *vd.rgba(0x0042a2f2))
    cr.set_source(g)
    cr.set_line_width(6)
    cr.stroke()
    tracking, small = 0.34, 38.0
    w = spaced_width(c, "SYNTH", small, family="Arvin", bold=True, tracking=tracking)
    spaced(c, W - 10 - w, base + 52, "SYNTH", small, LIGHT, family="Arvin", bold=True, tracking=tracking)
    c.save(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else vd.IMAGES
    maker_logo(os.path.join(folder, "kelvarinelogomono.png"), duotone=False)
    maker_logo(os.path.join(folder, "kelvarinelogoduotone.png"), duotone=True)
    product_logo(os.path.join(folder, "velloro_logo_small.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
