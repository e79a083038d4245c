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
MODES = [
    (105.0, 0.028, 0.42, 0.3),     # box thump
    (230.0, 0.019, 0.30, 1.1),
    (680.0, 0.011, 0.20, 2.0),
    (1750.0, 0.0075, 0.34, 0.7),   # cone break-up, presence
    (2650.0, 0.0060, 0.30, 2.6),
    (3800.0, 0.0040, 0.16, 1.9),
    (5200.0, 0.0025, 0.07, 0.4),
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


def shaped_noise(length, seed):
    """White noise through a 90 Hz high-pass and a two-pole 4.5 kHz low-pass."""
    rng = Xorshift32(seed)
    hp_r = 1.0 - 2.0 * math.pi * 90.0 / SAMPLE_RATE
    lp_a = 1.0 - math.exp(-2.0 * math.pi * 4500.0 / SAMPLE_RATE)
    prev_in = prev_hp = lp1 = lp2 = 0.0
    out = []
    for _ in range(length):
        w = rng.uniform()
        hp = w - prev_in + hp_r * prev_hp
        prev_in, prev_hp = w, hp
        lp1 += lp_a * (hp - lp1)
        lp2 += lp_a * (lp1 - lp2)
        out.append(lp2)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


NOISE = shaped_noise(LAST_NONZERO + 1, 0x5EED1234)
FLOOR = shaped_noise(LAST_NONZERO + 1, 0x0F1002)


def render(stretch, body_gain):
    """Left channel as floats; `stretch` scales every decay time."""
    n_total = LAST_NONZERO + 1
    h = [0.0] * n_total
    # Transient of the speaker cone: rises over frames 1..3, overshoots back.
    transient = {1: 0.22, 2: 0.64, 3: 1.0, 4: 0.58, 5: 0.05, 6: -0.30, 7: -0.36, 8: -0.18}
    for n, v in transient.items():
        h[n] = v
    for n in range(1, n_total):
        t = (n - 1) / SAMPLE_RATE
        attack = 1.0 - math.exp(-(n - 1) / 2.5)
        body = 0.0
        for freq, tau, amp, phase in MODES:
            body += amp * math.exp(-t / (tau * stretch)) * math.sin(2.0 * math.pi * freq * t + phase)
        body += 0.28 * math.exp(-t / (0.006 * stretch)) * NOISE[n]
        h[n] += body_gain * attack * body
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
