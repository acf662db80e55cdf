#!/usr/bin/env python3
"""Synthesises thdata/images/vxstart.wav, the start-up chime.

A rising arpeggio of four soft bell tones (E major: E5, G#5, B5, E6), each
made of a few decaying sine partials. 44.1 kHz, 16-bit PCM, mono, 1.5 s.
Usage: python3 tools/art/make_sound.py [output.wav]   (standard library only)
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
LENGTH = 1.5

# (start time s, frequency Hz, loudness)
NOTES = [(0.00, 659.26, 0.85), (0.11, 830.61, 0.75), (0.22, 987.77, 0.70), (0.33, 1318.51, 0.80)]
# (frequency ratio, relative amplitude, decay time constant s)
PARTIALS = [(1.0, 1.0, 0.55), (2.0, 0.32, 0.30), (3.0, 0.10, 0.18), (4.07, 0.06, 0.10)]


def sample(t):
    v = 0.0
    for start, f, amp in NOTES:
        dt = t - start
        if dt < 0:
            continue
        attack = min(1.0, dt / 0.008)
        for ratio, a, tau in PARTIALS:
            v += amp * a * attack * math.exp(-dt / tau) * math.sin(2 * math.pi * f * ratio * dt)
    # fade out over the last 0.25 s so the file ends in silence
    rest = LENGTH - t
    if rest < 0.25:
        v *= max(0.0, rest / 0.25)
    return v


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "thdata", "images", "vxstart.wav")
    n = int(RATE * LENGTH)
    data = [sample(i / RATE) for i in range(n)]
    peak = max(abs(x) for x in data) or 1.0
    gain = 0.7 / peak  # about -3 dBFS
    frames = b"".join(struct.pack("<h", int(round(x * gain * 32767))) for x in data)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()
