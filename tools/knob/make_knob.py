#!/usr/bin/python3
"""Draws resources/images/knob.png: a 480 x 480 RGBA knob face.

A black knurled skirt with a chamfer, a brushed-aluminium cap with its
anisotropic highlights, lit from the top left. Drawn at four times the size
and filtered down, so every edge is smooth. Deterministic (fixed seed).

Needs Debian's python3 with python3-pil and python3-numpy:  tools/knob/make_knob.py
"""
import os
import sys

import numpy as np
from PIL import Image

SIZE = 480
OVERSAMPLE = 4
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources", "images", "knob.png")

LIGHT = np.deg2rad(-135.0)   # light from the top left (screen y grows downwards)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def main():
    n = SIZE * OVERSAMPLE
    rng = np.random.default_rng(7)
    c = (np.arange(n) + 0.5) / n * 2.0 - 1.0
    x, y = np.meshgrid(c, c)
    r = np.hypot(x, y) / 0.985           # a little margin for the soft edge
    th = np.arctan2(y, x)
    lit = np.cos(th - LIGHT)             # +1 facing the light, -1 away from it

    skirt_in, cap_in = 0.84, 0.765

    # Skirt: black plastic with 64 rounded grip ridges, lit from the top left.
    ridges = 0.5 + 0.5 * np.cos(th * 64.0)
    ridge_shade = 0.55 + 0.45 * np.cos(th * 64.0 + 1.2)
    skirt = 18.0 + 26.0 * ridges * ridge_shade + 22.0 * np.clip(lit, 0, 1) * ridges
    # rounded outer shoulder: darker towards the rim, a rim light on the lit side
    shoulder = smoothstep(0.90, 1.0, r)
    skirt = skirt * (1.0 - 0.55 * shoulder) + 30.0 * shoulder * np.clip(lit, 0, 1) ** 3
    # a short ramp up to the cap reads as the skirt's top face
    top_face = smoothstep(skirt_in + 0.04, skirt_in, r)
    skirt = skirt * (1.0 - top_face) + (34.0 + 30.0 * lit) * top_face
    skirt_rgb = np.stack([skirt, skirt, skirt * 1.04], axis=-1)

    # Chamfer between skirt and cap: bright towards the light, dark away from it.
    chamfer = 120.0 + 105.0 * lit
    chamfer_rgb = np.stack([chamfer, chamfer, chamfer * 1.02], axis=-1)

    # Cap: brushed aluminium. Concentric brushing is noise that depends on the
    # radius only; the highlights are two bright sectors across the light axis.
    rings = rng.normal(0.0, 1.0, 4096)
    ring_idx = np.clip((r / cap_in * 4095).astype(int), 0, 4095)
    brush = np.convolve(rings, np.ones(3) / 3.0, mode="same")[ring_idx]
    aniso = np.cos(2.0 * (th - LIGHT)) ** 2
    aniso2 = np.cos(2.0 * (th - LIGHT) + 0.35) ** 16
    cap = 138.0 + 52.0 * aniso + 40.0 * aniso2 + 7.0 * brush - 18.0 * smoothstep(0.3, 1.0, r / cap_in)
    cap += 10.0 * lit * (r / cap_in)
    cap_rgb = np.stack([cap * 0.98, cap, cap * 1.03], axis=-1)

    rgb = skirt_rgb
    m_chamfer = smoothstep(skirt_in + 0.004, skirt_in - 0.004, r)[..., None]
    rgb = rgb * (1 - m_chamfer) + chamfer_rgb * m_chamfer
    m_cap = smoothstep(cap_in + 0.004, cap_in - 0.004, r)[..., None]
    rgb = rgb * (1 - m_cap) + cap_rgb * m_cap
    # thin dark seam where the cap sits in the skirt
    seam = np.exp(-((r - cap_in) / 0.006) ** 2)[..., None]
    rgb = rgb * (1 - 0.6 * seam)

    alpha = smoothstep(1.0, 0.994, r) * 255.0
    img = np.dstack([np.clip(rgb, 0, 255), alpha]).astype(np.uint8)
    big = Image.fromarray(img, "RGBA")
    small = big.resize((SIZE, SIZE), Image.LANCZOS)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    small.save(OUT, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
