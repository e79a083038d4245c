"""Drawing helpers shared by the image generators under tools/ (not a generator itself).

A cairo canvas that draws text only in the project's embedded fonts: fontconfig
is pointed at resources/fonts alone before cairo starts, so "Arvin" (regular and
bold) and "Cibreo" are the only faces it can find and no system font can stand
in for a missing glyph (it would show as a box). Colours are 0xAARRGGBB numbers,
as in the program's code.

Needs Debian's python3-cairo.  Used as:  sys.path.insert(0, tools/drawing); import velloro_draw
"""
import atexit
import math
import os
import shutil
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONTS = os.path.join(ROOT, "resources", "fonts")
IMAGES = os.path.join(ROOT, "resources", "images")

_config_dir = tempfile.mkdtemp(prefix="velloro-fc-")
atexit.register(shutil.rmtree, _config_dir, True)
with open(os.path.join(_config_dir, "fonts.conf"), "w") as conf:
    conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
               "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n"
               % (FONTS, os.path.join(_config_dir, "cache")))
os.environ["FONTCONFIG_FILE"] = os.path.join(_config_dir, "fonts.conf")

import cairo  # noqa: E402  (fontconfig must see the variable before cairo loads it)


def rgba(argb):
    """cairo's (r, g, b, a) in 0..1 from 0xAARRGGBB."""
    return (((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
            (argb & 255) / 255.0, ((argb >> 24) & 255) / 255.0)


class Canvas:
    """An ARGB surface with the few shapes the pictures use."""

    def __init__(self, width, height, scale=1.0):
        self.width, self.height = width, height
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(width * scale)), int(round(height * scale)))
        self.cr = cairo.Context(self.surface)
        self.cr.scale(scale, scale)
        options = cairo.FontOptions()
        options.set_antialias(cairo.ANTIALIAS_GRAY)
        options.set_hint_style(cairo.HINT_STYLE_NONE)
        options.set_hint_metrics(cairo.HINT_METRICS_OFF)
        self.cr.set_font_options(options)
        self.cr.set_line_join(cairo.LINE_JOIN_ROUND)
        self.cr.set_line_cap(cairo.LINE_CAP_ROUND)

    # ---- fill and stroke -------------------------------------------------
    def fill(self, colour):
        self.cr.set_source_rgba(*rgba(colour))
        self.cr.fill()

    def stroke(self, colour, width, dash=None, cap=cairo.LINE_CAP_ROUND):
        self.cr.set_source_rgba(*rgba(colour))
        self.cr.set_line_width(width)
        self.cr.set_line_cap(cap)
        self.cr.set_dash(dash or [])
        self.cr.stroke()
        self.cr.set_dash([])

    def clear(self, colour):
        self.cr.save()
        self.cr.set_operator(cairo.OPERATOR_SOURCE)
        self.cr.set_source_rgba(*rgba(colour))
        self.cr.paint()
        self.cr.restore()

    # ---- paths -----------------------------------------------------------
    def rounded_rect(self, x, y, w, h, r):
        cr = self.cr
        r = max(0.0, min(r, w / 2.0, h / 2.0))
        cr.new_sub_path()
        cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        cr.close_path()

    def polyline(self, points):
        self.cr.new_path()
        self.cr.move_to(*points[0])
        for p in points[1:]:
            self.cr.line_to(*p)

    def circle(self, x, y, r):
        self.cr.new_sub_path()
        self.cr.arc(x, y, r, 0, 2 * math.pi)

    def arrow(self, points, colour, width, head=None, dash=None):
        """A polyline ending in a filled head at its last point; `head` is its length."""
        head = head or width * 3.2
        (x0, y0), (x1, y1) = points[-2], points[-1]
        d = math.hypot(x1 - x0, y1 - y0) or 1.0
        ux, uy = (x1 - x0) / d, (y1 - y0) / d
        # the line stops inside the head, so a thick or dashed line never shows past its tip
        body = list(points[:-1]) + [(x1 - ux * head * 0.7, y1 - uy * head * 0.7)]
        self.polyline(body)
        self.stroke(colour, width, dash, cairo.LINE_CAP_BUTT if dash else cairo.LINE_CAP_ROUND)
        half = head * 0.55
        self.cr.new_path()
        self.cr.move_to(x1, y1)
        self.cr.line_to(x1 - ux * head - uy * half, y1 - uy * head + ux * half)
        self.cr.line_to(x1 - ux * head * 0.82, y1 - uy * head * 0.82)
        self.cr.line_to(x1 - ux * head + uy * half, y1 - uy * head - ux * half)
        self.cr.close_path()
        self.fill(colour)

    # ---- text ------------------------------------------------------------
    def set_font(self, size, bold=False, family="Arvin"):
        self.cr.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                                 cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
        self.cr.set_font_size(size)

    def text_width(self, s, size, bold=False, family="Arvin"):
        self.set_font(size, bold, family)
        return self.cr.text_extents(s).x_advance

    def text(self, x, y, s, size, colour, bold=False, family="Arvin", align="left"):
        """Draws s with its baseline at y; align is left, centre or right of x. Returns the width."""
        w = self.text_width(s, size, bold, family)
        if align == "centre":
            x -= w / 2.0
        elif align == "right":
            x -= w
        self.cr.move_to(x, y)
        self.cr.set_source_rgba(*rgba(colour))
        self.cr.show_text(s)
        self.cr.new_path()
        return w

    def text_path(self, x, y, s, size, bold=False, family="Arvin"):
        """Adds the outline of s (baseline at y, left at x) to the current path."""
        self.set_font(size, bold, family)
        self.cr.move_to(x, y)
        self.cr.text_path(s)

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.surface.flush()
        self.surface.write_to_png(path)


def pixels(surface):
    """The surface as a numpy array of unpremultiplied RGBA bytes (needs python3-numpy)."""
    import numpy as np
    surface.flush()
    h, w = surface.get_height(), surface.get_width()
    buf = np.frombuffer(surface.get_data(), np.uint8).reshape(h, surface.get_stride())[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float64)
    a = bgra[..., 3:4]
    rgb = np.where(a > 0, bgra[..., 2::-1] * 255.0 / np.maximum(a, 1), 0)
    return np.dstack([np.clip(np.round(rgb), 0, 255), a]).astype(np.uint8)
