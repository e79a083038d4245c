#!/usr/bin/python3
"""Builds the embedded fonts.

  resources/fonts/Arvin.ttf          Arvin Regular: PT Sans Narrow with icon glyphs
  resources/fonts/ArvinBoldlYR0.ttf  Arvin Bold:    PT Sans Narrow Bold with heavier icons
  resources/fonts/cibreo_.ttf        Cibreo:        DejaVu Serif Condensed Bold, for the top bar

The window's label rectangles are sized for a narrow face: the names above the
knobs are never squeezed, so a wide face cuts them short ("Gain" in 28 pixels at
14 points bold). PT Sans Narrow (fonts-paratype) fits them all and stays open and
sturdy at the 9 to 10 pixels the window shows at its smallest. Its line spacing is
tightened (ascent and descent together 1.12 em) so that at a given font height its
capitals are as tall as DejaVu Sans's were; the height a label asks for then gives
the same cap height, only narrower.

The letters of the kept ranges that PT Sans Narrow lacks are composed from its own
base letters and accents; the few signs it has no part for (arrows, triangles,
ballot signs, some dashes, Eng, T with stroke) come from DejaVu Sans Condensed
(fonts-dejavu-extra), scaled to the same cap height.

Licences: the ParaType Free Font License allows modified copies under a name
without "PT Sans" / "ParaType", bundled with software, with the licence beside
them (LICENSE-Arvin.txt, its text unchanged); the Bitstream Vera / Arev licence
of DejaVu allows modified copies under a name that contains neither "Bitstream",
"Vera", "Arev" nor "DejaVu" (LICENSE-fonts.txt).

Icons replace the glyphs at U+00A2, U+00A7, U+00B5, U+00B6 and U+0188, fill
U+E000..U+E003, and U+007F shows the infinity sign; U+221E itself is left
without a glyph, so text that needs the sign asks for U+007F.

The signs of the window's fixed texts (the rating buttons' tick, cross and star,
the folder sign of the browser) are kept in all three faces; Cibreo's serif source
lacks the first three, so they come from DejaVu Sans Bold. The faces have no
fallback in the framework: a code point left out draws as a box.

Needs Debian's python3 with python3-fontforge, and the source fonts of
fonts-paratype, fonts-dejavu-core and fonts-dejavu-extra:  tools/fonts/make_fonts.py
The output is the same on every run (the font dates come from SOURCE_DATE_EPOCH).
"""
import math
import os
import shutil
import sys

os.environ.setdefault("SOURCE_DATE_EPOCH", "1700000000")

import fontforge
import psMat

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources", "fonts")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
PARATYPE = "/usr/share/fonts/truetype/paratype"
DEJAVU_LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
PARATYPE_LICENCE = "/usr/share/doc/fonts-paratype/copyright"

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

# Every face is built on a 2048-unit em, the units the icons are drawn in.
EM = 2048
# Arvin's line: ascent and descent in font units. Capitals (1434 units) take the
# same share of the font height as DejaVu Sans's did, centred alike.
ARVIN_ASCENT = 1850
ARVIN_DESCENT = 490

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
    dropped = set(g.glyphname for g in font.selection.byGlyphs)
    # A kept glyph made of references to dropped ones (PT Sans's i is a dotless i
    # and a dot accent) would lose those parts: it keeps them as outlines.
    for glyph in font.glyphs():
        if glyph.glyphname not in dropped and any(ref[0] in dropped for ref in glyph.references):
            glyph.unlinkRef()
    # By name: removing one glyph can free the objects of others (PT Sans's
    # glyphs with two code points), so objects taken beforehand may dangle.
    for name in sorted(dropped):
        if name in font:
            font.removeGlyph(name)


# Letters of the kept ranges that PT Sans Narrow lacks, composed from its own base
# letters and accents (it keeps the accents for capitals in private-use glyphs).
COMPOSED = {
    0x010A: ("C", "uniF40B"), 0x010B: ("c", "dotaccent"),
    0x0114: ("E", "uniF406"), 0x0115: ("e", "breve"),
    0x0120: ("G", "uniF40B"), 0x0121: ("g", "dotaccent"),
    0x0128: ("I", "uniF40D"), 0x0129: ("dotlessi", "tilde"),
    0x012C: ("I", "uniF406"), 0x012D: ("dotlessi", "breve"),
    0x014E: ("O", "uniF406"), 0x014F: ("o", "breve"),
    0x0168: ("U", "uniF40D"), 0x0169: ("u", "tilde"),
    0x0174: ("W", "uniF408"), 0x0175: ("w", "circumflex"),
    0x0176: ("Y", "uniF408"), 0x0177: ("y", "circumflex"),
    0x0132: ("I", "J"), 0x0133: ("i", "j"),
    0x0138: (0x043A, None),   # kra: the Cyrillic ka has its shape
}


def rename(font, family, style, postscript, licence):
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
    font.appendSFNTName("English (US)", "License", licence)


def set_style_flags(font, bold):
    """Makes OS/2 fsSelection, head.macStyle and the weight class agree with the style."""
    font.os2_weight = 700 if bold else 400
    font.macstyle = 1 if bold else 0
    font.os2_stylemap = 0x20 if bold else 0x40   # fsSelection: BOLD, or REGULAR


def accent_centre(font, base):
    """Where the font's own composites centre an accent over `base`, or None."""
    for glyph in font.glyphs():
        refs = glyph.references
        if len(refs) == 2 and refs[0][0] == base and refs[0][1] == (1, 0, 0, 1, 0, 0):
            name, matrix = refs[1][0], refs[1][1]
            box = font[name].boundingBox()
            return matrix[4] + (box[0] + box[2]) / 2
    return None


def compose(font, code, base, accent):
    if isinstance(base, int):
        base = font[base].glyphname
    glyph = font.createChar(code)
    glyph.clear()
    glyph.addReference(base)
    width = font[base].width
    if accent == "J" or accent == "j":
        # the ligatures IJ and ij: the second letter follows the first
        glyph.addReference(accent, psMat.translate(width, 0))
        width += font[accent].width
    elif accent is not None:
        box = font[accent].boundingBox()
        centre = accent_centre(font, base)
        if centre is None:
            base_box = font[base].boundingBox()
            centre = (base_box[0] + base_box[2]) / 2
        glyph.addReference(accent, psMat.translate(round(centre - (box[0] + box[2]) / 2), 0))
    glyph.width = width


def borrow(font, source, codes):
    """Copies glyphs from `source`, scaled to the font's cap height."""
    scale = font[ord("H")].boundingBox()[3] / source[ord("H")].boundingBox()[3]
    for code in codes:
        if code not in source:
            continue
        src = source[code]
        src.unlinkRef()
        source.selection.select(("unicode",), code)
        source.copy()
        font.createChar(code)
        font.selection.select(("unicode",), code)
        font.paste()
        glyph = font[code]
        glyph.transform(psMat.scale(scale))
        glyph.width = round(src.width * scale)


def set_line(font, ascent, descent):
    """The same ascent and descent in every table, so each platform scales the face alike."""
    font.hhea_ascent_add = font.hhea_descent_add = False
    font.os2_typoascent_add = font.os2_typodescent_add = False
    font.os2_winascent_add = font.os2_windescent_add = False
    font.hhea_ascent, font.hhea_descent, font.hhea_linegap = ascent, -descent, 0
    font.os2_typoascent, font.os2_typodescent, font.os2_typolinegap = ascent, -descent, 0
    font.os2_use_typo_metrics = True
    # Windows clips what lies outside its own pair: the largest glyph's extent.
    boxes = [g.boundingBox() for g in font.glyphs() if g.unicode >= 0]
    low = min(box[1] for box in boxes)
    high = max(box[3] for box in boxes)
    font.os2_winascent, font.os2_windescent = max(ascent, round(high)), max(descent, round(-low))


def make_arvin(source, fill, out_name, style, stroke, heavy_stroke):
    font = fontforge.open(os.path.join(PARATYPE, source))
    # Rescaling the em misplaces references (the bold i's dot and stem stay at the
    # old size), so every glyph becomes plain outlines first.
    for glyph in font.glyphs():
        if glyph.references:
            glyph.unlinkRef()
    font.em = EM
    # The infinity sign moves to U+007F before U+221E is dropped with the subset.
    font.selection.select(("unicode",), 0x221E)
    font.copy()
    font.createChar(0x7F, "infinityalt")
    font.selection.select(("unicode",), 0x7F)
    font.paste()
    for code, (base, accent) in COMPOSED.items():
        if code not in font:
            compose(font, code, base, accent)
    font.selection.none()
    for code in (0x013F, 0x0140, 0x0149):   # L and l with middle dot, n preceded by apostrophe
        if code not in font:
            font.createChar(code)
            font.selection.select(("more", "unicode"), code)
    font.build()
    missing = [cp for cp in KEEP if cp not in font]
    if missing:
        filler = fontforge.open(os.path.join(DEJAVU, fill))
        borrow(font, filler, missing)
        filler.close()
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
    set_line(font, ARVIN_ASCENT, ARVIN_DESCENT)
    rename(font, "Arvin", style, "Arvin-" + style,
           "ParaType Free Font License (letters) and Bitstream Vera / Arev font licence (signs); "
           "see LICENSE-Arvin.txt and LICENSE-fonts.txt beside this file.")
    set_style_flags(font, style == "Bold")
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
    rename(font, "Cibreo", "Regular", "Cibreo-Regular",
           "Bitstream Vera / Arev font licence; see LICENSE-fonts.txt beside this file.")
    # Its names say Regular; the source's flags said Bold in OS/2 alone.
    set_style_flags(font, False)
    font.generate(os.path.join(OUT, "cibreo_.ttf"), flags=("opentype", "omit-instructions"))
    font.close()


def main():
    os.makedirs(OUT, exist_ok=True)
    make_arvin("PTN57F.ttf", "DejaVuSansCondensed.ttf", "Arvin.ttf", "Regular", 110, 110)
    make_arvin("PTN77F.ttf", "DejaVuSansCondensed-Bold.ttf", "ArvinBoldlYR0.ttf", "Bold", 150, 200)
    make_cibreo()
    shutil.copyfile(DEJAVU_LICENCE, os.path.join(OUT, "LICENSE-fonts.txt"))
    shutil.copyfile(PARATYPE_LICENCE, os.path.join(OUT, "LICENSE-Arvin.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
