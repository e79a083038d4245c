#!/usr/bin/python3
"""Draws resources/images/Voice_Flow.png: the signal flow of one voice, 1734 x 740.

What it shows is the voice as engine/SynthVoice.cpp renders it, named as the
controls name their parameters (engine/FxParams.h and the window's labels):

  tuning -> oscillators (AMFM pad | DWPM phase distortion, Osc Choice) -> warp ->
  key tilt and Gain -> filters (Filter Mode) -> mixer (noise, Sat, dry, sub) -> ADSR -> out

with the noise layer and the sub oscillator feeding the mixer from below, the
dry path around the filters, and the modulation (LFO, envelope, velocity, key
tracking) as dashed arrows. Blue lines carry audio, amber dashes modulation.

The window shows it halved down to a 108 x 46 face and, in the light theme,
colour-inverted: blocks, headers and the signal line are heavy enough to read
as a diagram there. Text is drawn in the embedded Arvin fonts, the title in
Cibreo (tools/drawing/velloro_draw.py).

Needs Debian's python3-cairo:  tools/voice-flow/make_voice_flow.py [output.png]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawing"))
import velloro_draw as vd  # noqa: E402

W, H = 1734, 740
OUT = os.path.join(vd.IMAGES, "Voice_Flow.png")

BG = 0xff000000
TITLE_BG = 0xff1a1a1e
AUDIO = 0xff42a2f2          # the theme's accent blue: the signal path
MOD = 0xffe3a443            # modulation
BLOCK_FILL = 0xff111217
BLOCK_LINE = 0xffc4c7d0
AUDIO_HEAD = 0xff1c3854
MOD_HEAD = 0xff4a3514
TEXT = 0xffededf0
DIM = 0xffa3a8b4
SUB_FILL = 0xff1d1f27

LINE = 5.0                   # block outlines
SIGNAL = 11.0                # the main audio line
BRANCH = 6.0                 # audio branches (dry, noise, sub)
DASH = 4.5                   # modulation arrows
HEADER = 46
GAP = 8                      # black margin where one line crosses another

TOP_Y, TOP_H = 148, 330      # the signal row
LOW_Y, LOW_H = 566, 160      # sources below it
SIG_Y = TOP_Y + 92           # height of the signal line through the row
DRY_LANE = 80                # the dry path over the filters
ENV_LANE = 114               # the envelope's way back, above the row
LFO_LANE = TOP_Y + TOP_H + 24


class Block:
    def __init__(self, x, w, row, title, head):
        self.x, self.w, self.title, self.head = x, w, title, head
        self.y, self.h = (TOP_Y, TOP_H) if row == 0 else (LOW_Y, LOW_H)

    @property
    def right(self):
        return self.x + self.w

    @property
    def bottom(self):
        return self.y + self.h

    def cx(self, f=0.5):
        return self.x + self.w * f


def draw_block(c, b):
    cr = c.cr
    c.rounded_rect(b.x, b.y, b.w, b.h, 14)
    c.fill(BLOCK_FILL)
    cr.save()
    c.rounded_rect(b.x, b.y, b.w, b.h, 14)
    cr.clip()
    cr.rectangle(b.x, b.y, b.w, HEADER)
    c.fill(b.head)
    cr.restore()
    cr.move_to(b.x, b.y + HEADER)
    cr.line_to(b.right, b.y + HEADER)
    c.stroke(BLOCK_LINE, 2.0)
    c.rounded_rect(b.x, b.y, b.w, b.h, 14)
    c.stroke(BLOCK_LINE, LINE)
    c.text(b.cx(), b.y + 32, b.title, 25, TEXT, bold=True, align="centre")


def rows(c, x, y, items, step=44, name_size=21, detail_size=17.5):
    """Two-line entries: a control group in bold, its parameters below in grey."""
    for name, detail in items:
        c.text(x, y, name, name_size, TEXT, bold=True)
        if detail:
            c.text(x, y + 21, detail, detail_size, DIM)
        y += step
    return y


def chip(c, x, y, w, h, label, size=18):
    c.rounded_rect(x, y, w, h, 8)
    c.fill(SUB_FILL)
    c.rounded_rect(x, y, w, h, 8)
    c.stroke(BLOCK_LINE, 3.0)
    c.text(x + w / 2, y + h / 2 + size * 0.36, label, size, TEXT, bold=True, align="centre")


def knob(c, x, y, r, colour, label, dwpm_label):
    c.circle(x, y, r)
    c.fill(colour)
    c.circle(x, y, r)
    c.stroke(BLOCK_LINE, 3.0)
    a = math.radians(-60)
    c.polyline([(x, y), (x + r * 0.8 * math.sin(a), y - r * 0.8 * math.cos(a))])
    c.stroke(TEXT, 3.5)
    c.text(x, y + r + 21, label, 17.5, DIM, align="centre")
    c.text(x, y + r + 40, dwpm_label, 15, 0xff6f7480, align="centre")


def trimmed(points, trim):
    """The polyline without `trim` units at either end (where it meets a block)."""
    def cut(pts):
        (x0, y0), (x1, y1) = pts[0], pts[1]
        d = math.hypot(x1 - x0, y1 - y0)
        t = min(trim, d) / d if d else 0
        return [(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)] + pts[1:]
    return list(reversed(cut(list(reversed(cut(list(points)))))))


def underlay(c, points, width):
    """A black band under a line, so the lines it crosses show a gap."""
    c.polyline(trimmed(points, 22))
    c.stroke(BG, width + 2 * GAP, cap=vd.cairo.LINE_CAP_BUTT)


def audio(c, points, width=BRANCH, arrow=True, bridge=False):
    if bridge:
        underlay(c, points, width)
    if arrow:
        c.arrow(points, AUDIO, width, head=width * (2.4 if width > 8 else 3.4))
    else:
        c.polyline(points)
        c.stroke(AUDIO, width)


def modulation(c, points, arrow=True, bridge=True):
    if bridge:
        underlay(c, points, DASH)
    if arrow:
        c.arrow(points, MOD, DASH, head=17, dash=[13, 9])
    else:
        c.polyline(points)
        c.stroke(MOD, DASH, dash=[13, 9], cap=vd.cairo.LINE_CAP_BUTT)


def label(c, x, y, s, colour=MOD, align="left", size=17.5, bold=False):
    c.text(x, y, s, size, colour, bold=bold, align=align)


def title_bar(c):
    c.cr.rectangle(0, 0, W, 58)
    c.fill(TITLE_BG)
    c.cr.rectangle(0, 54, W, 4)
    c.fill(AUDIO)
    x = 26 + c.text(26, 40, "Velloro Synth", 35, TEXT, family="Cibreo")
    c.text(x + 18, 40, "Voice", 29, AUDIO, bold=True)
    lx = W - 500
    c.polyline([(lx, 27), (lx + 64, 27)])
    c.stroke(AUDIO, 8)
    c.text(lx + 80, 35, "audio", 21, DIM)
    lx += 190
    c.arrow([(lx, 27), (lx + 64, 27)], MOD, DASH, head=16, dash=[12, 8])
    c.text(lx + 80, 35, "modulation", 21, DIM)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    c = vd.Canvas(W, H)
    c.clear(BG)
    title_bar(c)

    tuning = Block(22, 256, 0, "TUNING", AUDIO_HEAD)
    osc = Block(308, 360, 0, "OSCILLATORS", AUDIO_HEAD)
    warp = Block(698, 190, 0, "WARP", AUDIO_HEAD)
    filt = Block(978, 276, 0, "FILTERS", AUDIO_HEAD)
    mixer = Block(1284, 212, 0, "MIXER", AUDIO_HEAD)
    adsr = Block(1526, 158, 0, "ADSR", AUDIO_HEAD)
    tap_x, node_x = warp.right + 22, warp.right + 60      # dry tap, then Gain

    lfo = Block(22, 256, 1, "LFO", MOD_HEAD)
    velo = Block(308, 360, 1, "VELOCITY", MOD_HEAD)
    keys = Block(698, 222, 1, "KEY TRACKING", MOD_HEAD)
    noise = Block(978, 276, 1, "NOISE", AUDIO_HEAD)
    sub = Block(1284, 212, 1, "SUB OSC", AUDIO_HEAD)

    for b in (tuning, osc, warp, filt, mixer, adsr, lfo, velo, keys, noise, sub):
        draw_block(c, b)

    # ---- contents of the signal row ---------------------------------------
    rows(c, tuning.x + 18, tuning.y + 76, [
        ("Arpeggiator", "Rate arp, Mode, ST jump"),
        ("Glide, pitch", "glide ms, A4 in Hz"),
        ("Auto-bend", "Start \u2192 Sus over Time"),
        ("Vibrato", "Vib Rate, Vib A ms"),
        ("Pitch wheel", "PB: 1..12 semitones"),
        ("Microtuning", "MT: MTS-ESP retuning"),
    ], step=43)

    ox = osc.x + 18
    chip(c, ox, osc.y + 62, 148, 44, "AMFM", 20)
    label(c, ox + 74, osc.y + 128, "sine \u00d7 pulse", DIM, "centre")
    chip(c, ox, osc.y + 144, 148, 44, "DWPM", 20)
    label(c, ox + 74, osc.y + 210, "phase distortion", DIM, "centre")
    # the model switch (Osc Choice): a lever on one of two contacts
    px, py = ox + 232, SIG_Y
    for cy in (osc.y + 84, osc.y + 166):
        c.polyline([(ox + 148, cy), (ox + 184, cy)])
        c.stroke(BLOCK_LINE, 4)
        c.circle(ox + 190, cy, 6.5)
        c.fill(BLOCK_LINE)
    c.polyline([(px, py), (ox + 196, osc.y + 90)])
    c.stroke(TEXT, 6)
    c.circle(px, py, 8)
    c.fill(TEXT)
    label(c, ox + 206, osc.y + 210, "Osc Choice", DIM, "centre", 17)
    audio(c, [(px, py), (osc.right + 2, SIG_Y)], SIGNAL, arrow=False)
    label(c, osc.right - 16, osc.y + 132, "PitchTrack", DIM, "right", 17)
    label(c, osc.right - 16, osc.y + 152, "off ST xP", TEXT, "right", 17)
    label(c, osc.right - 16, osc.y + 186, "HQ, Beating", DIM, "right", 17)
    # the harmonics knobs, with their names in the DWPM model below
    ky = osc.y + 250
    knob(c, osc.cx(0.2), ky, 21, 0xff008433, "Width", "Multi2")
    knob(c, osc.cx(0.5), ky, 21, 0xffc48616, "Pitch", "Multi1")
    knob(c, osc.cx(0.8), ky, 21, 0xff3300bb, "Pulse Mix", "Timbre offset")

    # warp: the fold amount moves from Warp Begin to Warp Mix over Warp Time
    gx, gy, gw, gh = warp.x + 22, warp.y + 120, warp.w - 44, 84
    c.polyline([(gx, gy), (gx, gy + gh), (gx + gw, gy + gh)])
    c.stroke(DIM, 2.5)
    c.polyline([(gx, gy + gh * 0.52), (gx + gw * 0.62, gy + gh * 0.12), (gx + gw, gy + gh * 0.12)])
    c.stroke(TEXT, 5)
    label(c, gx + 8, gy + gh * 0.52 + 24, "Begin", DIM, size=16.5)
    label(c, gx + gw, gy + gh * 0.12 - 10, "Mix", DIM, "right", 16.5)
    label(c, warp.cx(), gy + gh + 28, "Warp Time", DIM, "centre")
    rows(c, warp.x + 18, warp.y + 278, [("sine fold", "Warp Mix 0..1")])

    # filters: the three shapes of Filter Mode
    fx, y0 = filt.x + 18, filt.y + 66
    for i, (kind, lines) in enumerate((("BP", ("4th-, 4th+,", "5th, 8va")), ("LP", ("8va",)))):
        yy = y0 + i * 86
        chip(c, fx, yy, 58, 32, kind, 17)
        chip(c, fx, yy + 40, 58, 32, kind, 17)
        c.polyline([(fx + 58, yy + 16), (fx + 66, yy + 16), (fx + 66, yy + 56), (fx + 58, yy + 56)])
        c.stroke(BLOCK_LINE, 3)
        for j, t in enumerate(lines):
            label(c, fx + 80, yy + 23 + 22 * j, t, TEXT)
        label(c, fx + 80, yy + 23 + 22 * len(lines), "in parallel", DIM, size=16.5)
    y2 = y0 + 172
    chip(c, fx, y2, 58, 32, "LP", 17)
    c.arrow([(fx + 60, y2 + 16), (fx + 92, y2 + 16)], BLOCK_LINE, 3.5, head=12)
    chip(c, fx + 94, y2, 76, 32, "FM AP", 15.5)
    label(c, fx + 182, y2 + 23, "CZ PD", TEXT)
    label(c, fx, y2 + 56, "Blender: cz FM Depth, Mix", DIM, size=16.5)
    label(c, fx, filt.bottom - 14, "Reso, Peak Freq Shift", DIM, size=16.5)

    # mixer: amplitude, noise after the filters, Sat, then dry and sub join
    rows(c, mixer.x + 18, mixer.y + 76, [
        ("+ Noise", "after the filters"),
        ("Sat", "waveshaper drive"),
        ("+ Dry Gain", "around the filters"),
        ("+ Sub Gain", "the sub oscillator"),
    ], step=56)

    # ADSR: the envelope shape, then out of the voice
    ex, ey, ew, eh = adsr.x + 18, adsr.y + 72, adsr.w - 36, 100
    c.polyline([(ex, ey + eh), (ex + ew * 0.18, ey), (ex + ew * 0.42, ey + eh * 0.45),
                (ex + ew * 0.72, ey + eh * 0.45), (ex + ew, ey + eh)])
    c.stroke(TEXT, 5)
    for f, ch in zip((0.09, 0.30, 0.57, 0.86), "ADSR"):
        label(c, ex + ew * f, ey + eh + 28, ch, DIM, "centre", 19, True)
    rows(c, adsr.x + 18, adsr.y + 236, [("Fast Env", "curve"), ("Velo", "velocity")], step=46)

    # ---- the signal line ---------------------------------------------------
    audio(c, [(tuning.right - 2, SIG_Y), (osc.x + 18, SIG_Y)], SIGNAL)
    audio(c, [(osc.right - 2, SIG_Y), (warp.x + 2, SIG_Y)], SIGNAL)
    audio(c, [(warp.right - 2, SIG_Y), (filt.x + 2, SIG_Y)], SIGNAL)
    audio(c, [(filt.right - 2, SIG_Y), (mixer.x + 2, SIG_Y)], SIGNAL)
    audio(c, [(mixer.right - 2, SIG_Y), (adsr.x + 2, SIG_Y)], SIGNAL)
    audio(c, [(adsr.right - 2, SIG_Y), (W - 6, SIG_Y)], SIGNAL)
    label(c, (adsr.right + W) / 2, SIG_Y - 22, "Out", TEXT, "centre", 21, True)
    # Gain, with the key tilt, where the dry path has left
    c.circle(node_x, SIG_Y, 17)
    c.fill(BLOCK_FILL)
    c.circle(node_x, SIG_Y, 17)
    c.stroke(TEXT, 4)
    c.polyline([(node_x - 7, SIG_Y - 7), (node_x + 7, SIG_Y + 7)])
    c.stroke(TEXT, 4)
    c.polyline([(node_x - 7, SIG_Y + 7), (node_x + 7, SIG_Y - 7)])
    c.stroke(TEXT, 4)
    label(c, node_x, SIG_Y - 28, "Gain", TEXT, "centre", 18, True)

    # dry path around the filters, into the mixer
    dry_in = mixer.cx(0.78)
    # the envelope back into harmonics and filters
    modulation(c, [(adsr.cx(0.5), TOP_Y), (adsr.cx(0.5), ENV_LANE), (osc.cx(0.5), ENV_LANE)], arrow=False, bridge=False)
    modulation(c, [(osc.cx(0.5), ENV_LANE), (osc.cx(0.5), TOP_Y - 2)], bridge=False)
    modulation(c, [(filt.cx(0.1), ENV_LANE), (filt.cx(0.1), TOP_Y - 2)], bridge=False)
    label(c, osc.cx(0.5) + 12, ENV_LANE + 24, "Env Har", size=17)
    label(c, filt.cx(0.1) + 12, ENV_LANE + 24, "Env Filter, cz FM Env", size=17)

    audio(c, [(tap_x, SIG_Y), (tap_x, DRY_LANE), (dry_in, DRY_LANE)], arrow=False, bridge=True)
    audio(c, [(dry_in, DRY_LANE), (dry_in, TOP_Y + 2)])
    c.circle(tap_x, SIG_Y, 7)
    c.fill(AUDIO)
    label(c, tap_x + 14, DRY_LANE + 24, "Dry Gain", AUDIO, size=17, bold=True)

    # ---- sources below -------------------------------------------------------
    rows(c, lfo.x + 18, lfo.y + 76, [("9 shapes, Rate", "bpm sync, rate Div, Slope"),
                                     ("Sends", "pitch, 2, mix, gain, shift")])
    rows(c, velo.x + 18, velo.y + 76, [("Velo to Tone", "warp, pulse, Reso, Sat drive"),
                                       ("Velo", "envelope level, see ADSR")])
    rows(c, keys.x + 18, keys.y + 76, [("Hi-Ctrl tilt", "KB Hz, KB Gain, Slope"),
                                       ("KeyNum", "Gain@Key")])
    rows(c, noise.x + 18, noise.y + 76, [("pink, band at pitch", "Noise HP, Noise Env, Vol"),
                                         ("Noise Stage", "before | after the filters")])
    rows(c, sub.x + 18, sub.y + 76, [("1 or 2 octaves", "Sub +8a, Sub Strain")])

    # LFO: pitch, then depth 2 and mix depth in the oscillators, shift depth in the filters
    modulation(c, [(lfo.cx(0.18), lfo.y - 2), (lfo.cx(0.18), tuning.bottom + 4)], bridge=False)
    label(c, lfo.cx(0.18) + 12, lfo.y - 12, "pitch depth")
    modulation(c, [(lfo.cx(0.75), lfo.y - 2), (lfo.cx(0.75), LFO_LANE), (filt.cx(0.86), LFO_LANE)], arrow=False, bridge=False)
    modulation(c, [(osc.cx(0.1), LFO_LANE), (osc.cx(0.1), osc.bottom + 4)], bridge=False)
    modulation(c, [(filt.cx(0.86), LFO_LANE), (filt.cx(0.86), filt.bottom + 4)], bridge=False)
    label(c, osc.cx(0.1) + 12, LFO_LANE + 26, "depth 2, mix depth")
    label(c, filt.cx(0.86) - 12, LFO_LANE + 26, "shift depth", align="right")

    # velocity: pulse and warp (and, as its text says, Reso and Sat)
    vx, vy = velo.cx(0.9), LFO_LANE + 40
    modulation(c, [(vx, velo.y - 2), (vx, osc.bottom + 4)])
    modulation(c, [(vx, vy), (warp.cx(0.3), vy), (warp.cx(0.3), warp.bottom + 4)])
    label(c, vx - 12, velo.y - 12, "Velo to Tone", align="right")
    # key tracking: the tilt and key gain at Gain
    modulation(c, [(keys.right + 2, keys.y + 26), (node_x, keys.y + 26), (node_x, SIG_Y + 24)])
    label(c, node_x - 12, keys.y - 12, "KB tilt, Gain@Key", align="right")

    # noise before or after the filters; the sub oscillator into the mixer
    audio(c, [(filt.cx(0.3), noise.y - 2), (filt.cx(0.3), filt.bottom + 2)], bridge=True)
    audio(c, [(noise.cx(0.9), noise.y - 2), (noise.cx(0.9), LFO_LANE + 44), (mixer.cx(0.25), LFO_LANE + 44),
              (mixer.cx(0.25), mixer.bottom + 2)], bridge=True)
    label(c, filt.cx(0.3) + 12, noise.y - 12, "before", AUDIO)
    label(c, noise.cx(0.9) - 12, noise.y - 12, "after", AUDIO, "right")
    audio(c, [(sub.cx(0.72), sub.y - 2), (sub.cx(0.72), mixer.bottom + 2)])

    # where the voice goes
    for i, t in enumerate(("one of 40 voices;", "their sum goes to", "the master chain")):
        label(c, adsr.cx(), LOW_Y + 56 + 24 * i, t, DIM, "centre")

    c.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
