#!/usr/bin/env python3
"""Writes resources/ir/guitar_amp_stereo.wav, the amplifier simulation's impulse response.

A small closed-back guitar cabinet: a sharp transient, damped cone and box
resonances and band-limited noise under a fast decay, then a quiet noise floor
that fades out, as a trimmed recording would have. The right channel is the
left one 348 frames (7.9 ms) later, which widens the stereo image.

Deterministic: a fixed seed and a fixed search, Python standard library only.
Run from anywhere:  python3 tools/make-ir/make_ir.py [output.wav]
"""

import math
import struct
import sys
from pathlib import Path

SAMPLE_RATE = 44100
FRAMES = 16492
RIGHT_DELAY = 348
LAST_NONZERO = 14553          # zero from frame 14554 on
PEAK_FRAME = 3                # full scale (32767) here
ENERGY_FRAMES = 1693          # 99 % of the energy lies in the first 1693 frames
FULL_SCALE = 32767

# Cabinet modes: frequency (Hz), decay time constant (s), amplitude, phase.
# Short decays keep them broad, as in a real box; the noise carries the tail.
MODES = [
    (110.0, 0.0060, 0.20, 0.3),    # box thump
    (200.0, 0.0040, 0.18, 1.1),
    (450.0, 0.0025, 0.12, 2.0),
    (1250.0, 0.0016, 0.16, 0.7),   # cone break-up, presence
    (2300.0, 0.0012, 0.26, 2.6),
    (3400.0, 0.0009, 0.22, 1.9),
    (4700.0, 0.0006, 0.10, 0.4),
]


class Xorshift32:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def uniform(self):
        """Uniform in [-1, 1)."""
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def biquad(signal, b0, b1, b2, a1, a2):
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in signal:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def rbj(kind, freq, q, gain_db=0.0):
    w = 2.0 * math.pi * freq / SAMPLE_RATE
    alpha = math.sin(w) / (2.0 * q)
    c = math.cos(w)
    if kind == "highpass":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        a = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "lowpass":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        a = [1 + alpha, -2 * c, 1 - alpha]
    else:  # peaking
        A = 10.0 ** (gain_db / 40.0)
        b = [1 + alpha * A, -2 * c, 1 - alpha * A]
        a = [1 + alpha / A, -2 * c, 1 - alpha / A]
    return [b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]]


def shaped_noise(length, seed):
    """White noise with the broad response of a 1x12 cabinet: steep below 80 Hz,
    the box resonance near 120 Hz, lifts near 1 and 2.5 kHz, a steep fall above 5 kHz."""
    rng = Xorshift32(seed)
    out = [rng.uniform() for _ in range(length)]
    for kind, freq, q, gain in (("highpass", 80.0, 0.9, 0.0), ("highpass", 80.0, 0.6, 0.0),
                                ("peaking", 120.0, 1.2, 3.0), ("peaking", 1000.0, 0.7, 4.0),
                                ("peaking", 2500.0, 1.1, 6.0), ("lowpass", 5000.0, 0.8, 0.0),
                                ("lowpass", 5500.0, 0.6, 0.0)):
        out = biquad(out, *rbj(kind, freq, q, gain))
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


NOISE = shaped_noise(LAST_NONZERO + 1, 0x5EED1234)
FLOOR = shaped_noise(LAST_NONZERO + 1, 0x0F1002)
NOISE_DECAY = 0.009   # seconds, before the stretch


def render(stretch, body_gain):
    """Left channel as floats; `stretch` scales the decay of the noise body."""
    n_total = LAST_NONZERO + 1
    h = [0.0] * n_total
    # Transient of the speaker cone: rises over frames 1..3, then swings back for
    # longer, so that it carries no DC.
    transient = {1: 0.17, 2: 0.64, 3: 1.0, 4: 0.58, 5: 0.05, 6: -0.30, 7: -0.42, 8: -0.45, 9: -0.38,
                 10: -0.27, 11: -0.20, 12: -0.14, 13: -0.09, 14: -0.05, 15: -0.03, 16: -0.06,
                 17: -0.04, 18: -0.02}
    for n, v in transient.items():
        h[n] = v
    for n in range(1, n_total):
        t = (n - 1) / SAMPLE_RATE
        attack = 1.0 - math.exp(-(n - 1) / 2.5)
        body = 0.0
        for freq, tau, amp, phase in MODES:
            body += amp * math.exp(-t / tau) * math.sin(2.0 * math.pi * freq * t + phase)
        body += 0.55 * math.exp(-t / (NOISE_DECAY * stretch)) * NOISE[n]
        h[n] += body_gain * attack * body
    # A closed 1x12 box gives little below its resonance.
    h = biquad(h, *rbj("highpass", 75.0, 0.7))
    # Noise floor of the room and the preamp, tapered over the last 2000 frames
    # to where the recording was trimmed.
    fade_start = n_total - 2000
    for n in range(1, n_total):
        level = 3.0 / FULL_SCALE
        if n >= fade_start:
            level *= 0.7 + 0.3 * math.cos(math.pi * (n - fade_start) / 2000.0)
        h[n] += level * FLOOR[n]
    return h


def quantise(h):
    peak = h[PEAK_FRAME]
    samples = [max(-FULL_SCALE, min(FULL_SCALE, int(round(v / peak * FULL_SCALE)))) for v in h]
    samples[0] = 0
    if samples[LAST_NONZERO] == 0:
        samples[LAST_NONZERO] = 1
    if samples[1] == 0:
        samples[1] = 1
    return samples + [0] * (FRAMES - len(samples))


def energy_frames(samples):
    """Smallest count of leading frames that holds 99 % of the energy."""
    total = sum(s * s for s in samples)
    target = 0.99 * total
    acc = 0
    for i, s in enumerate(samples):
        acc += s * s
        if acc >= target:
            return i + 1
    return len(samples)


def peak_is_unique(samples):
    return all(abs(s) < FULL_SCALE for i, s in enumerate(samples) if i != PEAK_FRAME)


def build():
    body_gain = 0.9
    # Keep the transient the loudest frame.
    while True:
        trial = quantise(render(1.0, body_gain))
        if peak_is_unique(trial):
            break
        body_gain *= 0.95
    # Longer decays move the 99 % point later; bisect the stretch onto the target frame.
    lo, hi = 0.2, 5.0
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        count = energy_frames(quantise(render(mid, body_gain)))
        if count == ENERGY_FRAMES:
            lo = hi = mid
            break
        if count < ENERGY_FRAMES:
            lo = mid
        else:
            hi = mid
    samples = quantise(render(lo, body_gain))
    return samples


def check(left):
    assert len(left) == FRAMES
    assert left[0] == 0 and left[1] != 0, "onset must be at frame 1"
    assert left[PEAK_FRAME] == FULL_SCALE and peak_is_unique(left), "full scale only at frame 3"
    assert energy_frames(left) == ENERGY_FRAMES, energy_frames(left)
    assert left[LAST_NONZERO] != 0 and all(s == 0 for s in left[LAST_NONZERO + 1:])


def wav_bytes(left):
    right = [0] * RIGHT_DELAY + left[:FRAMES - RIGHT_DELAY]
    data = bytearray()
    for l, r in zip(left, right):
        data += struct.pack("<hh", l, r)
    fmt = struct.pack("<HHIIHH", 1, 2, SAMPLE_RATE, SAMPLE_RATE * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "ir" / "guitar_amp_stereo.wav"
    left = build()
    check(left)
    blob = wav_bytes(left)
    assert len(blob) == 66012, len(blob)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(blob)
    print(f"wrote {out} ({len(blob)} bytes)")


if __name__ == "__main__":
    main()
