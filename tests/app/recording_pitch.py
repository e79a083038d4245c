#!/usr/bin/env python3
"""Reads what the app test recorded from the application's JACK output.

  recording_pitch.py held FILE.wav HZ   the recording starts silent, then sounds, and
                                        its strongest partial while sounding is HZ
                                        (within a quarter of a semitone)
  recording_pitch.py sounds FILE.wav    the recording starts silent, then sounds (at any pitch)
  recording_pitch.py silent FILE.wav    nothing sounds in the recording

Prints what it measured; exits 0 when the recording is as asked, 1 otherwise.
Only the standard library, so it runs wherever python3 does.
"""
import array
import cmath
import math
import sys
import wave

SOUND = 1e-3        # a 10 ms block above this RMS sounds
QUIET_PEAK = 1e-3   # no sample of a silent recording reaches this
FFT_SIZE = 32768    # 0.74 s at 44.1 kHz: 1.3 Hz bins
SETTLE = 0.3        # seconds after the onset before the pitch is read


def load(path):
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: {8 * w.getsampwidth()}-bit samples, expected 16")
        frames = array.array("h", w.readframes(w.getnframes()))
        return [v / 32768.0 for v in frames[:: w.getnchannels()]], w.getframerate()


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def fft(x):
    """In-place iterative radix-2 transform of a power-of-two length list."""
    a = [complex(v) for v in x]
    n, j = len(a), 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    m = 2
    while m <= n:
        step = cmath.exp(-2j * math.pi / m)
        half = m // 2
        for k in range(0, n, m):
            w = 1
            for q in range(half):
                u, v = a[k + q], a[k + q + half] * w
                a[k + q], a[k + q + half] = u + v, u - v
                w *= step
        m <<= 1
    return a


def strongest_partial(x, rate, low=40.0, high=8000.0):
    """Frequency of the largest spectral peak in low .. high, refined between bins."""
    n = len(x)
    windowed = [v * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i, v in enumerate(x)]
    mag = [abs(c) for c in fft(windowed)[: n // 2]]
    first, last = int(low * n / rate), int(high * n / rate)
    k = max(range(first, last), key=lambda b: mag[b])
    # parabolic interpolation over the log magnitudes of the peak and its neighbours
    a, b, c = (math.log(mag[i] + 1e-12) for i in (k - 1, k, k + 1))
    offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
    return (k + offset) * rate / n


def sound_onset(path, x, rate):
    """The first 10 ms block above the sound threshold, or None (said why) when there is
    none or the recording already sounds before the key went down."""
    block = rate // 100
    onset = next((i for i in range(0, len(x) - block, block) if rms(x[i : i + block]) > SOUND), None)
    if onset is None:
        print(f"{path}: no sound at all")
        return None
    if onset < rate // 20:
        print(f"{path}: already sounding {onset / rate:.2f} s in, before the key")
        return None
    return onset


def held(path, expected):
    x, rate = load(path)
    onset = sound_onset(path, x, rate)
    if onset is None:
        return False
    start = onset + int(SETTLE * rate)
    part = x[start : start + FFT_SIZE]
    if len(part) < FFT_SIZE:
        print(f"{path}: sound starts {onset / rate:.2f} s in, too late to measure")
        return False
    level = rms(part)
    pitch = strongest_partial(part, rate)
    cents = 1200 * math.log2(pitch / expected)
    print(f"{path}: sound from {onset / rate:.2f} s, level {level:.4f}, pitch {pitch:.1f} Hz "
          f"({cents:+.0f} cents from {expected:.1f} Hz)")
    return level > 5 * SOUND and abs(cents) < 25


def sounds(path):
    x, rate = load(path)
    onset = sound_onset(path, x, rate)
    if onset is None:
        return False
    level = rms(x[onset : onset + rate // 2])
    print(f"{path}: sound from {onset / rate:.2f} s, level {level:.4f}")
    return True


def silent(path):
    x, _ = load(path)
    peak = max((abs(v) for v in x), default=0.0)
    print(f"{path}: peak {peak:.6f}")
    return peak < QUIET_PEAK


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "held":
        ok = held(sys.argv[2], float(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "sounds":
        ok = sounds(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "silent":
        ok = silent(sys.argv[2])
    else:
        sys.exit(__doc__)
    sys.exit(0 if ok else 1)
