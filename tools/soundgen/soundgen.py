#!/usr/bin/env python3
"""Makes the game's sounds from scratch (synthesis only, no recorded samples) as WAV files.

    python3 tools/soundgen/soundgen.py [--out content/sounds] [--only NAME ...] [--list]

Every sound is mono, 16-bit, 22050 Hz, and comes out the same on every run (seeded noise).
The music and engine loops are rendered on a ring: whatever rings on past the loop's end is
folded back onto its start, and every tone in the engine loop completes whole cycles, so both
loop without a seam. Each sound is normalised to a fixed peak below full scale.
Only the Python 3 standard library is used.
"""

import argparse
import math
import os
import random
import struct
import sys

RATE = 22050
TAU = 2.0 * math.pi


# ----------------------------------------------------------------------------------------------
# Building blocks

def note_hz(name):
    """'A4' -> 440.0; sharps as 'C#5', flats as 'Eb4'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


def seconds(n):
    return int(round(n * RATE))


def poly_blep(t, dt):
    """Correction that takes the alias out of a saw's or square's jump."""
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def saw(freq, count, phase=0.0, vibrato=None):
    out = [0.0] * count
    for i in range(count):
        f = freq * (vibrato(i) if vibrato else 1.0)
        dt = f / RATE
        out[i] = 2.0 * phase - 1.0 - poly_blep(phase, dt)
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
    return out


def square(freq, count, duty=0.5, phase=0.0, vibrato=None):
    out = [0.0] * count
    for i in range(count):
        f = freq * (vibrato(i) if vibrato else 1.0)
        dt = f / RATE
        v = 1.0 if phase < duty else -1.0
        v += poly_blep(phase, dt)
        p2 = phase - duty
        if p2 < 0.0:
            p2 += 1.0
        v -= poly_blep(p2, dt)
        out[i] = v
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
    return out


def sine(freq, count, phase=0.0, sweep_to=None):
    out = [0.0] * count
    for i in range(count):
        f = freq if sweep_to is None else freq * (sweep_to / freq) ** (i / max(1, count - 1))
        out[i] = math.sin(TAU * phase)
        phase += f / RATE
        phase -= math.floor(phase)
    return out


def noise(count, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def envelope(count, attack, decay, sustain, release):
    """ADSR over `count` samples; the release takes the last `release` seconds."""
    a, d, r = max(1, seconds(attack)), max(1, seconds(decay)), max(1, seconds(release))
    hold_end = max(0, count - r)
    out = [0.0] * count
    for i in range(hold_end):
        if i < a:
            out[i] = i / a
        elif i < a + d:
            out[i] = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            out[i] = sustain
    start_level = out[hold_end - 1] if hold_end > 0 else 1.0
    for i in range(hold_end, count):
        out[i] = start_level * (1.0 - (i - hold_end) / r)
    return out


def decay_env(count, tau, attack=0.002):
    a = max(1, seconds(attack))
    return [min(1.0, i / a) * math.exp(-i / (tau * RATE)) for i in range(count)]


def _svf(samples, cutoff, damp, take_band):
    """Chamberlin state-variable filter, run twice per sample so it stays stable up to ~5 kHz."""
    low = band = 0.0
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        fc = cutoff(i) if callable(cutoff) else cutoff
        f = 2.0 * math.sin(math.pi * min(fc, RATE * 0.24) / (2.0 * RATE))
        for _ in range(2):
            low += f * band
            high = x - low - damp * band
            band += f * high
        out[i] = band if take_band else low
    return out


def lowpass(samples, cutoff, resonance=0.0):
    """Low-pass; `cutoff` in Hz or a function of the sample index."""
    return _svf(samples, cutoff, 1.0 - resonance, False)


def bandpass(samples, center, q=2.0):
    return _svf(samples, center, 1.0 / q, True)


def highpass(samples, cutoff):
    rc = 1.0 / (TAU * cutoff)
    alpha = rc / (rc + 1.0 / RATE)
    out = [0.0] * len(samples)
    prev_x = prev_y = 0.0
    for i, x in enumerate(samples):
        prev_y = alpha * (prev_y + x - prev_x)
        prev_x = x
        out[i] = prev_y
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, k):
    return [x * k for x in a]


class Track:
    """A mix buffer. On a ring, sound running past the end continues at the start."""

    def __init__(self, length, ring=False):
        self.data = [0.0] * length
        self.ring = ring

    def add(self, start, samples, gain=1.0):
        n = len(self.data)
        for i, s in enumerate(samples):
            j = start + i
            if j >= n:
                if not self.ring:
                    break
                j %= n
            self.data[j] += s * gain

    def echo(self, delay, feedback, mix, passes=6):
        """Feedback delay; on a ring the repeats wrap round too."""
        n = len(self.data)
        wet = [0.0] * n
        src = self.data[:]
        g = 1.0
        for p in range(1, passes + 1):
            g *= feedback if p > 1 else 1.0
            shift = delay * p
            for i, s in enumerate(src):
                j = i + shift
                if j >= n:
                    if not self.ring:
                        break
                    j %= n
                wet[j] += s * g
            src = lowpass(src, 3500.0)
        self.data = [d + w * mix for d, w in zip(self.data, wet)]


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    n = len(samples)
    a, b = seconds(fade_in), seconds(fade_out)
    out = samples[:]
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def write_wav(path, samples, loop=False):
    """16-bit mono WAV. A loop also gets a sampler ("smpl") chunk whose one loop spans the whole
    file, which tells the engine to treat the end as running into the start."""
    pcm = bytearray()
    for s in samples:
        pcm += struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767.0)))
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    chunks = [(b"fmt ", fmt)]
    if loop:
        header = struct.pack("<9I", 0, 0, int(round(1e9 / RATE)), 60, 0, 0, 0, 1, 0)
        one_loop = struct.pack("<6I", 0, 0, 0, len(samples) - 1, 0, 0)
        chunks.append((b"smpl", header + one_loop))
    chunks.append((b"data", bytes(pcm)))
    body = b"WAVE"
    for tag, data in chunks:
        body += tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


# ----------------------------------------------------------------------------------------------
# Instruments

def brass(freq, length, rng, bright=1.0, vibrato_depth=0.004):
    """Two detuned saws through a filter that opens with the note: a small synth brass."""
    n = seconds(length)
    vib = lambda i: 1.0 + vibrato_depth * math.sin(TAU * 5.5 * i / RATE) * min(1.0, i / (0.15 * RATE))
    tone = [a + b for a, b in zip(saw(freq, n, rng.random(), vib), saw(freq * 1.004, n, rng.random(), vib))]
    env = envelope(n, 0.02, 0.12, 0.75, min(0.15, length * 0.4))
    cutoff = lambda i: freq * (1.5 + 5.0 * bright * env[i])
    return mul(lowpass(tone, cutoff, 0.2), env)


def bell(freq, length, tau):
    n = seconds(length)
    partials = [(1.0, 1.0), (2.0, 0.5), (3.0, 0.25), (4.2, 0.12)]
    out = [0.0] * n
    for ratio, amp in partials:
        part = sine(freq * ratio, n)
        env = decay_env(n, tau / ratio)
        for i in range(n):
            out[i] += part[i] * env[i] * amp
    return out


def kick(length=0.35):
    n = seconds(length)
    body = sine(130.0, n, sweep_to=42.0)
    click = decay_env(seconds(0.004), 0.001)
    out = mul(body, decay_env(n, 0.12))
    for i, c in enumerate(click):
        out[i] += c * 0.4
    return out


def snare(rng, length=0.22):
    n = seconds(length)
    tone = mul(sine(190.0, n, sweep_to=160.0), decay_env(n, 0.05))
    rattle = mul(bandpass(noise(n, rng), 3000.0, 0.8), decay_env(n, 0.07))
    return [0.6 * t + 1.1 * r for t, r in zip(tone, rattle)]


def hat(rng, length=0.05, tau=0.012):
    n = seconds(length)
    return mul(highpass(noise(n, rng), 7000.0), decay_env(n, tau, 0.0005))


def pluck(freq, length, rng):
    n = seconds(length)
    tone = [0.6 * a + 0.4 * b for a, b in zip(square(freq, n, 0.3, rng.random()), saw(freq * 2.0, n, rng.random()))]
    env = decay_env(n, 0.12, 0.003)
    return mul(lowpass(tone, lambda i: 600.0 + 3200.0 * env[i]), env)


def pad(freq, length, rng):
    n = seconds(length)
    tone = [a + b + 0.5 * c for a, b, c in zip(saw(freq, n, rng.random()), saw(freq * 1.006, n, rng.random()),
                                                saw(freq * 0.5, n, rng.random()))]
    env = envelope(n, 0.25, 0.3, 0.8, 0.3)
    return mul(lowpass(tone, 1400.0), env)


def bass(freq, length, rng):
    n = seconds(length)
    tone = [0.7 * a + 0.5 * b for a, b in zip(saw(freq, n, rng.random()), sine(freq, n))]
    env = envelope(n, 0.004, 0.08, 0.6, 0.03)
    return mul(lowpass(tone, lambda i: 250.0 + 900.0 * env[i], 0.3), env)


def lead(freq, length, rng):
    n = seconds(length)
    vib = lambda i: 1.0 + 0.006 * math.sin(TAU * 5.0 * i / RATE) * min(1.0, i / (0.2 * RATE))
    tone = [0.7 * a + 0.3 * b for a, b in zip(square(freq, n, 0.5, 0.0, vib), saw(freq, n, 0.25, vib))]
    env = envelope(n, 0.01, 0.1, 0.7, min(0.08, length * 0.3))
    return mul(lowpass(tone, 2600.0), env)


# ----------------------------------------------------------------------------------------------
# The sounds

def button_click(rng):
    n = seconds(0.06)
    tick = mul(sine(2400.0, n, sweep_to=1800.0), decay_env(n, 0.006, 0.0005))
    body = mul(sine(720.0, n), decay_env(n, 0.012, 0.001))
    snap = mul(highpass(noise(n, rng), 2500.0), decay_env(n, 0.002, 0.0002))
    out = [0.5 * a + 0.45 * b + 0.35 * c for a, b, c in zip(tick, body, snap)]
    return normalise(fade_edges(out, 0.0005, 0.01), 0.7)


def level_fail(rng):
    # Four falling notes, the last one long and sagging: the sad trombone of a failed try.
    notes = [("E4", 0.36), ("Eb4", 0.36), ("D4", 0.36), ("Db4", 1.4)]
    track = Track(seconds(sum(d for _, d in notes) + 0.5))
    at = 0
    for index, (name, length) in enumerate(notes):
        f = note_hz(name)
        n = seconds(length)
        last = index == len(notes) - 1
        bend = (lambda i: 1.0 - 0.05 * (i / n) ** 2 + 0.012 * math.sin(TAU * 6.0 * i / RATE) * min(1.0, i / (0.3 * RATE))) if last else None
        tone = [a + b for a, b in zip(saw(f, n, rng.random(), bend), saw(f * 0.997, n, rng.random(), bend))]
        env = envelope(n, 0.03, 0.1, 0.85, 0.35 if last else 0.08)
        # The filter opens and closes within each note: the "wah" of a muted horn.
        wah = lambda i, n=n: f * (1.2 + 3.5 * math.sin(math.pi * min(1.0, i / (0.3 * RATE if not last else 0.6 * RATE)))
                                  * (1.0 if not last else max(0.2, 1.0 - i / n)))
        track.add(at, mul(lowpass(tone, wah, 0.35), env), 0.5)
        at += n
    track.echo(seconds(0.09), 0.35, 0.25, passes=4)
    return normalise(fade_edges(track.data, 0.002, 0.3), 0.89)


def level_complete(rng):
    # Da-da-da-daaa: three quick notes up to a held major chord, with a cymbal.
    track = Track(seconds(2.2))
    quick = [("G4", 0.0), ("C5", 0.13), ("E5", 0.26)]
    for name, start in quick:
        track.add(seconds(start), brass(note_hz(name), 0.14, rng), 0.5)
    chord_at = seconds(0.39)
    for name in ("C5", "E5", "G5", "C6"):
        track.add(chord_at, brass(note_hz(name), 1.2, rng, bright=1.2), 0.35)
    track.add(chord_at, bass(note_hz("C3"), 1.2, rng), 0.5)
    cym = mul(highpass(noise(seconds(1.6), rng), 5000.0), decay_env(seconds(1.6), 0.45))
    track.add(chord_at, cym, 0.25)
    sparkle_at = chord_at
    for k, name in enumerate(("C6", "E6", "G6", "C7")):
        track.add(sparkle_at + seconds(0.07 * k), bell(note_hz(name), 0.6, 0.25), 0.12)
    track.echo(seconds(0.11), 0.3, 0.2, passes=4)
    return normalise(fade_edges(track.data, 0.002, 0.25), 0.89)


def game_complete(rng):
    # A longer fanfare: a rising call, an answer, then IV - V - I with a drum roll into the end.
    track = Track(seconds(5.2))
    call = [("G4", 0.0, 0.14), ("C5", 0.15, 0.14), ("E5", 0.30, 0.14), ("G5", 0.45, 0.45),
            ("E5", 0.95, 0.14), ("G5", 1.10, 0.7)]
    for name, start, length in call:
        track.add(seconds(start), brass(note_hz(name), length, rng, bright=1.1), 0.45)
    chords = [(1.9, 0.45, ("F4", "A4", "C5"), "F2"), (2.4, 0.45, ("G4", "B4", "D5"), "G2"),
              (2.9, 1.9, ("C5", "E5", "G5", "C6"), "C3")]
    for start, length, names, root in chords:
        for name in names:
            track.add(seconds(start), brass(note_hz(name), length, rng, bright=1.2), 0.28)
        track.add(seconds(start), bass(note_hz(root), length, rng), 0.55)
        track.add(seconds(start), kick(), 0.5)
    # Snare roll that swells into the last chord.
    roll_start, roll_end = 1.9, 2.9
    t = roll_start
    while t < roll_end:
        swell = 0.25 + 0.75 * (t - roll_start) / (roll_end - roll_start)
        track.add(seconds(t), snare(rng, 0.12), 0.22 * swell)
        t += 0.045
    cym = mul(highpass(noise(seconds(2.2), rng), 4500.0), decay_env(seconds(2.2), 0.6))
    track.add(seconds(2.9), cym, 0.3)
    for k, name in enumerate(("C6", "E6", "G6", "C7", "E7", "G6", "C7")):
        track.add(seconds(2.9 + 0.09 * k), bell(note_hz(name), 0.8, 0.3), 0.1)
    track.echo(seconds(0.13), 0.3, 0.2, passes=4)
    return normalise(fade_edges(track.data, 0.002, 0.4), 0.89)


def music_loop(rng):
    # 120 beats a minute, 12 bars of C - G - Am - F: 24 s that loop without a seam.
    bpm = 120.0
    beat = 60.0 / bpm
    bars = 12
    length = seconds(bars * 4 * beat)
    drums, bassline, chords, melody = (Track(length, ring=True) for _ in range(4))
    at = lambda b: int(round(b * beat * RATE))  # beat number -> sample

    progression = [("C", ("C4", "E4", "G4"), "C2"), ("G", ("B3", "D4", "G4"), "G2"),
                   ("Am", ("C4", "E4", "A4"), "A2"), ("F", ("C4", "F4", "A4"), "F2")]
    kick_s, snare_s = kick(), snare(rng)
    hats = [hat(rng) for _ in range(4)]
    open_hat = hat(rng, 0.25, 0.08)
    for bar in range(bars):
        b0 = bar * 4
        _, triad, root = progression[bar % 4]
        # Beat: kick on 1 and 3 (and a pickup before the bar's end), snare on 2 and 4, eighth hats.
        for k in (0, 2):
            drums.add(at(b0 + k), kick_s, 0.9)
        if bar % 2 == 1:
            drums.add(at(b0 + 3.5), kick_s, 0.6)
        for s in (1, 3):
            drums.add(at(b0 + s), snare_s, 0.45)
        for e in range(8):
            h = open_hat if (e == 7 and bar % 4 == 3) else hats[e % 4]
            drums.add(at(b0 + e * 0.5), h, 0.16 if e % 2 else 0.1)
        # Bass: driving eighths on the root, up an octave on the off-beats now and then.
        f_root = note_hz(root)
        pattern = [1, 1, 2, 1, 1, 1, 2, 1.5]
        for e, mult in enumerate(pattern):
            bassline.add(at(b0 + e * 0.5), bass(f_root * mult, beat * 0.45, rng), 0.5)
        # Chords: a soft pad under everything, off-beat stabs from the fifth bar on.
        for name in triad:
            chords.add(at(b0), pad(note_hz(name), 4 * beat, rng), 0.09)
        if bar >= 4:
            for e in (1, 3, 5, 7):
                for name in triad:
                    chords.add(at(b0 + e * 0.5), pluck(note_hz(name) * 2.0, 0.25, rng), 0.07)
    # A lead tune over the last eight bars, in C major pentatonic.
    tune = [
        ("E5", 0, 1), ("G5", 1, 1), ("A5", 2, 1.5), ("G5", 3.5, 0.5),
        ("D5", 4, 1), ("G5", 5, 1), ("B4", 6, 2),
        ("C5", 8, 0.5), ("E5", 8.5, 0.5), ("A5", 9, 1), ("G5", 10, 1), ("E5", 11, 1),
        ("F5", 12, 1), ("E5", 13, 0.5), ("D5", 13.5, 0.5), ("C5", 14, 2),
        ("E5", 16, 1), ("G5", 17, 1), ("C6", 18, 1.5), ("B5", 19.5, 0.5),
        ("A5", 20, 1), ("G5", 21, 1), ("D5", 22, 2),
        ("E5", 24, 1), ("G5", 25, 0.5), ("A5", 25.5, 0.5), ("G5", 26, 1), ("E5", 27, 1),
        ("D5", 28, 1), ("E5", 29, 1), ("C5", 30, 2),
    ]
    for name, start, dur in tune:
        melody.add(at(16 + start), lead(note_hz(name), dur * beat * 0.95, rng), 0.16)
    melody.echo(int(round(0.75 * beat * RATE)), 0.35, 0.35, passes=5)
    chords.echo(int(round(1.5 * beat * RATE)), 0.3, 0.2, passes=3)
    mix = [d + b + c + m for d, b, c, m in zip(drums.data, bassline.data, chords.data, melody.data)]
    return normalise(mix, 0.8)


def engine_loop(rng):
    # One second of an engine at the middle of its range; the game bends the pitch around it.
    # Every component completes whole cycles in the loop, so the end meets the start exactly.
    n = RATE
    firing = 80.0  # Hz, a whole number of cycles per second
    out = [0.0] * n
    phases = [rng.random() for _ in range(24)]
    for h in range(1, 25):
        amp = 1.0 / (h ** 0.9)
        if h % 2 == 0:
            amp *= 0.7
        f = firing * h
        if f > RATE * 0.45:
            break
        for i in range(n):
            out[i] += amp * math.sin(TAU * (f * i / RATE + phases[h - 1]))
    # Half-order rumble of uneven cylinders, and a slow wobble (40 and 4 cycles a second).
    for i in range(n):
        t = i / RATE
        out[i] += 0.6 * math.sin(TAU * (40.0 * t + 0.3))
        out[i] *= 1.0 + 0.06 * math.sin(TAU * 4.0 * t)
    # Combustion noise, pulsed at the firing rate, filtered on a ring (two passes, the second kept).
    raw = noise(n, rng)
    filtered = lowpass(raw + raw, 1200.0)[n:]
    for i in range(n):
        pulse = 0.5 + 0.5 * math.cos(TAU * firing * i / RATE)
        out[i] += 1.4 * filtered[i] * pulse ** 3
    out = lowpass(out + out, 2600.0)[n:]
    return normalise(out, 0.85)


def coin(rng):
    # Two quick bright notes, a fourth apart: a coin picked up.
    del rng
    track = Track(seconds(0.7))
    for name, start, length in (("B5", 0.0, 0.09), ("E6", 0.075, 0.6)):
        f = note_hz(name)
        n = seconds(length)
        tone = [0.6 * a + 0.5 * b for a, b in zip(square(f, n, 0.5), bell(f, length, 0.18))]
        env = decay_env(n, 0.22 if length > 0.1 else 0.06, 0.001)
        track.add(seconds(start), mul(lowpass(tone, 6000.0), env), 0.6)
    return normalise(fade_edges(track.data, 0.001, 0.08), 0.85)


def jump_whoosh(rng):
    # Air rushing past: noise through a band that sweeps up and back down.
    length = 0.65
    n = seconds(length)
    center = lambda i: 350.0 + 2600.0 * math.sin(math.pi * (i / n) ** 0.8) ** 2
    a = bandpass(noise(n, rng), center, 1.6)
    b = bandpass(noise(n, rng), lambda i: center(i) * 1.5, 2.5)
    env = [math.sin(math.pi * min(1.0, (i / n) ** 0.7)) ** 1.5 for i in range(n)]
    out = [(x + 0.6 * y) * e for x, y, e in zip(a, b, env)]
    return normalise(fade_edges(out, 0.005, 0.05), 0.8)


def car_reset(rng):
    # The car put back on the course: a soft whoosh under two rising bell notes.
    length = 0.8
    n = seconds(length)
    center = lambda i: 500.0 + 1800.0 * (i / n)
    air = bandpass(noise(n, rng), center, 2.0)
    air_env = [math.sin(math.pi * min(1.0, i / n)) ** 2 for i in range(n)]
    track = Track(n)
    track.add(0, [a * e for a, e in zip(air, air_env)], 0.35)
    track.add(seconds(0.05), bell(note_hz("G5"), 0.45, 0.16), 0.45)
    track.add(seconds(0.22), bell(note_hz("D6"), 0.55, 0.2), 0.45)
    return normalise(fade_edges(track.data, 0.004, 0.08), 0.8)


# name -> (maker, is a loop)
SOUNDS = {
    "button_click": (button_click, False),
    "level_fail": (level_fail, False),
    "level_complete": (level_complete, False),
    "game_complete": (game_complete, False),
    "music_loop": (music_loop, True),
    "engine_loop": (engine_loop, True),
    "coin": (coin, False),
    "jump_whoosh": (jump_whoosh, False),
    "car_reset": (car_reset, False),
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "content", "sounds"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder for the WAV files")
    parser.add_argument("--only", nargs="*", choices=sorted(SOUNDS), help="make only these sounds")
    parser.add_argument("--list", action="store_true", help="list the sounds and stop")
    args = parser.parse_args(argv)
    if args.list:
        print("\n".join(SOUNDS))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name in args.only or SOUNDS:
        # Each sound has its own seed, so making one alone gives the same file as making all.
        rng = random.Random(name)
        make, loop = SOUNDS[name]
        samples = make(rng)
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples, loop)
        print(f"{path}: {len(samples) / RATE:.2f} s, peak {max(abs(s) for s in samples):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
