#!/usr/bin/python3
"""Builds the embedded fonts from DejaVu (fonts-dejavu-core).

  resources/fonts/Arvin.ttf          Arvin Regular: DejaVu Sans with icon glyphs
  resources/fonts/ArvinBoldlYR0.ttf  Arvin Bold:    DejaVu Sans Bold with heavier icons
  resources/fonts/cibreo_.ttf        Cibreo:        DejaVu Serif Condensed Bold, for the top bar

The Bitstream Vera / Arev licence of DejaVu allows modified copies under a new
name that contains neither "Bitstream", "Vera", "Arev" nor "DejaVu"; the
licence text is copied beside the results.

Icons replace the glyphs at U+00A2, U+00A7, U+00B5, U+00B6 and U+0188, fill
U+E000..U+E003, and U+007F shows the infinity sign; U+221E itself is left
without a glyph, so text that needs the sign asks for U+007F.

The signs of the window's fixed texts (the rating buttons' tick, cross and star,
the folder sign of the browser) are kept in all three faces; Cibreo's serif source
lacks the first three, so they come from DejaVu Sans Bold. The faces have no
fallback in the framework: a code point left out draws as a box.

Run with Debian's python3 (it needs python3-fontforge):  tools/fonts/make_fonts.py
The output is the same on every run (the font dates come from SOURCE_DATE_EPOCH).
"""
import os
import shutil
import sys

import math

os.environ.setdefault("SOURCE_DATE_EPOCH", "1700000000")

import fontforge

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources", "fonts")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
LICENCE_SRC = "/usr/share/doc/fonts-dejavu-core/copyright"

# Code points kept from the source fonts: Latin text, punctuation and a few signs.
KEEP = (list(range(0x20, 0x7F)) + list(range(0xA0, 0x180))
        + list(range(0x2010, 0x2027)) + [0x2030, 0x2039, 0x203A, 0x2044, 0x20AC, 0x2122,
                                         0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2264, 0x2265,
                                         0x2022, 0x25B2, 0x25BC, 0x25B6, 0x25C0])

# Signs the window's fixed texts use beyond the ranges above: check mark, ballot
# cross, star (the rating buttons) and U+024A (the folder sign of the browser).
SIGNS = [0x2713, 0x2717, 0x2605, 0x024A]
KEEP = KEEP + SIGNS
SIGN_SOURCE = "DejaVuSans-Bold.ttf"

ICON_ADVANCE = 1500


def decay(x0, x1, top, bottom, steps=12):
    """Points of an exponential fall from `top` at x0 towards `bottom` at x1."""
    pts = []
    for i in range(1, steps + 1):
        t = i / steps
        k = (math.exp(-3.2 * t) - math.exp(-3.2)) / (1.0 - math.exp(-3.2))
        pts.append((round(x0 + (x1 - x0) * t), round(bottom + (top - bottom) * k)))
    return pts


# Centre lines of the icons, in font units (baseline 0, cap height about 1490).
# Each entry is a list of open polylines.
ICONS = {
    # notch: two high shoulders joined by a V-shaped dip
    0xE000: [[(110, 1250), (520, 1250), (750, 130), (980, 1250), (1390, 1250)]],
    # low-pass: flat at the top left, falling steeply to the bottom right
    0xE001: [[(110, 1250), (760, 1250), (930, 1210), (1050, 1050), (1150, 700), (1240, 130)]],
    # high-pass: rising steeply from the bottom left, flat at the top right
    0xE002: [[(260, 130), (350, 700), (450, 1050), (570, 1210), (740, 1250), (1390, 1250)]],
    # high shelf: low plateau, slope, high plateau
    0xE003: [[(110, 420), (520, 420), (980, 1250), (1390, 1250)]],
    # ramp: one sawtooth period
    0xA2: [[(130, 130), (1150, 1250), (1150, 130)]],
    # upright envelope over a base line: steep rise, slow fall
    0xA7: [[(110, 110), (1390, 110)],
           [(170, 110), (420, 1250)] + decay(420, 1330, 1250, 110)],
    # inverted envelope hanging from a top line: steep fall, slow return
    0xB5: [[(110, 1250), (1390, 1250)],
           [(170, 1250), (420, 110)] + decay(420, 1330, 110, 1250)],
    # one period of a pulse wave
    0xB6: [[(110, 130), (330, 130), (330, 1250), (840, 1250), (840, 130), (1390, 130)]],
    # arrow pointing right
    0x188: [[(110, 690), (1330, 690)], [(900, 1100), (1350, 690), (900, 280)]],
}

HEAVY_IN_BOLD = {0xA7, 0xB5, 0xB6}


def draw_icon(font, code, polylines, width):
    glyph = font.createChar(code, "icon%04X" % code)
    glyph.clear()
    pen = glyph.glyphPen()
    for line in polylines:
        pen.moveTo(line[0])
        for p in line[1:]:
            pen.lineTo(p)
        pen.endPath()
    pen = None
    glyph.stroke("circular", width, "round", "round")
    glyph.removeOverlap()
    glyph.correctDirection()
    glyph.width = ICON_ADVANCE
    glyph.round()


def subset(font, extra):
    # Substitutions (ligatures, alternates) would point at dropped glyphs.
    for lookup in font.gsub_lookups:
        font.removeLookup(lookup)
    font.selection.none()
    for cp in KEEP + extra:
        if cp in font:
            font.selection.select(("more", "unicode"), cp)
    font.selection.select(("more",), ".notdef")
    font.selection.invert()
    for g in list(font.selection.byGlyphs):
        font.removeGlyph(g)


def rename(font, family, style, postscript):
    font.fontname = postscript
    font.familyname = family
    font.fullname = family if style == "Regular" else family + " " + style
    font.weight = "Bold" if "Bold" in style else "Book"
    notice = (font.copyright.strip() + "\n"
              + "Modified for Velloro Synth (renamed, subset, icon glyphs added).")
    font.copyright = notice
    font.sfnt_names = ()
    font.appendSFNTName("English (US)", "Copyright", notice)
    font.appendSFNTName("English (US)", "Family", family)
    font.appendSFNTName("English (US)", "SubFamily", style)
    font.appendSFNTName("English (US)", "UniqueID", font.fullname + " (Velloro)")
    font.appendSFNTName("English (US)", "Fullname", font.fullname)
    font.appendSFNTName("English (US)", "Version", "Version 1.0")
    font.appendSFNTName("English (US)", "PostScriptName", postscript)
    font.appendSFNTName("English (US)", "License",
                        "Bitstream Vera / Arev font licence; see LICENSE-fonts.txt beside this file.")


def make_arvin(source, out_name, style, stroke, heavy_stroke):
    font = fontforge.open(os.path.join(DEJAVU, source))
    # The infinity sign moves to U+007F before U+221E is dropped with the subset.
    font.selection.select(("unicode",), 0x221E)
    font.copy()
    font.createChar(0x7F, "infinityalt")
    font.selection.select(("unicode",), 0x7F)
    font.paste()
    subset(font, [0x7F])
    # Glyphs at the icon code points are replaced; the old ones must go first.
    for code in ICONS:
        if code in font:
            font.removeGlyph(font[code])
    for code, lines in ICONS.items():
        width = heavy_stroke if code in HEAVY_IN_BOLD else stroke
        draw_icon(font, code, lines, width)
    if 0x221E in font:
        font.removeGlyph(font[0x221E])
    rename(font, "Arvin", style, "Arvin-" + style)
    font.generate(os.path.join(OUT, out_name), flags=("opentype", "omit-instructions"))
    font.close()


def borrow_missing_signs(font):
    """Copies the signs the font lacks from the sans source (same units per em)."""
    missing = [cp for cp in SIGNS if cp not in font]
    if not missing:
        return
    source = fontforge.open(os.path.join(DEJAVU, SIGN_SOURCE))
    for cp in missing:
        source.selection.select(("unicode",), cp)
        source.copy()
        font.createChar(cp)
        font.selection.select(("unicode",), cp)
        font.paste()
    source.close()


def make_cibreo():
    font = fontforge.open(os.path.join(DEJAVU, "DejaVuSerifCondensed-Bold.ttf"))
    subset(font, [])
    borrow_missing_signs(font)
    rename(font, "Cibreo", "Regular", "Cibreo-Regular")
    font.generate(os.path.join(OUT, "cibreo_.ttf"), flags=("opentype", "omit-instructions"))
    font.close()


def main():
    os.makedirs(OUT, exist_ok=True)
    make_arvin("DejaVuSans.ttf", "Arvin.ttf", "Regular", 110, 110)
    make_arvin("DejaVuSans-Bold.ttf", "ArvinBoldlYR0.ttf", "Bold", 150, 200)
    make_cibreo()
    shutil.copyfile(LICENCE_SRC, os.path.join(OUT, "LICENSE-fonts.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
