#!/usr/bin/env python3
"""Synthesises the game's sounds from tools/sounds/recipes.json into content/sounds/*.wav
(16-bit PCM mono). Standard library only; noise uses a fixed seed, so the output is the same
on every run.

A recipe is a list of events (a tone or noise with an envelope, optional pitch sweep,
vibrato and one-pole filters). Looping pieces ("loop": true) are written as note tracks in
beats; anything that rings past the end is folded back onto the start, so the file loops
without a seam. Every sound is normalised to the recipe's peak (default -3 dBFS) and
one-shots get short fades at both ends."""
import json
import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
TAU = 2 * math.pi


def note_freq(name):
    """'A4' -> 440.0; sharps as 'F#4', flats as 'Bb3'."""
    n = NOTE_INDEX[name[0].upper()]
    i = 1
    if name[i] == "#":
        n += 1
        i += 1
    elif name[i] == "b":
        n -= 1
        i += 1
    octave = int(name[i:])
    return 440.0 * 2 ** ((n + 12 * (octave + 1) - 69) / 12.0)


def osc(wave_name, phase, rnd):
    if wave_name == "sine":
        return math.sin(phase)
    if wave_name == "triangle":
        x = (phase / TAU) % 1.0
        return 4 * x - 1 if x < 0.5 else 3 - 4 * x
    if wave_name == "soft_square":
        return math.tanh(2.5 * math.sin(phase)) / math.tanh(2.5)
    if wave_name == "organ":
        return (math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.25 * math.sin(3 * phase)) / 1.5
    if wave_name == "pluck":
        return (math.sin(phase) + 0.45 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase) + 0.1 * math.sin(4 * phase)) / 1.5
    if wave_name == "noise":
        return rnd.uniform(-1.0, 1.0)
    raise ValueError("unknown wave " + wave_name)


def envelope(t, dur, a, d, s, r):
    if t < a:
        return t / a if a > 0 else 1.0
    if t < a + d:
        return 1.0 - (1.0 - s) * (t - a) / d
    if t < dur:
        return s
    if t < dur + r:
        return s * (1.0 - (t - dur) / r)
    return 0.0


def render_event(ev, sr, rnd):
    """Samples of one event, starting at its own time 0."""
    dur = float(ev.get("dur", 0.1))
    a, d = float(ev.get("a", 0.005)), float(ev.get("d", 0.0))
    s, r = float(ev.get("s", 1.0)), float(ev.get("r", 0.05))
    gain = float(ev.get("gain", 1.0))
    w = ev.get("wave", "sine")
    f0 = note_freq(ev["note"]) if "note" in ev else float(ev.get("freq", 440.0))
    f1 = note_freq(ev["note_end"]) if "note_end" in ev else float(ev.get("freq_end", f0))
    sweep_t = float(ev.get("sweep", dur))
    vib_rate, vib_depth = ev.get("vib", [0.0, 0.0])
    trem_rate, trem_depth = ev.get("trem", [0.0, 0.0])
    lp, hp = ev.get("lp"), ev.get("hp")
    klp = 1.0 - math.exp(-TAU * lp / sr) if lp else None
    khp = 1.0 - math.exp(-TAU * hp / sr) if hp else None
    n = int((dur + r) * sr)
    out = [0.0] * n
    phase = 0.0
    ylp = 0.0
    yhp = 0.0
    for i in range(n):
        t = i / sr
        k = min(1.0, t / sweep_t) if sweep_t > 0 else 1.0
        f = f0 * (f1 / f0) ** k
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(TAU * vib_rate * t)
        phase += TAU * f / sr
        x = osc(w, phase, rnd)
        if klp:
            ylp += klp * (x - ylp)
            x = ylp
        if khp:
            yhp += khp * (x - yhp)
            x = x - yhp
        e = envelope(t, dur, a, d, s, r)
        if trem_depth:
            e *= 1.0 - trem_depth * (0.5 + 0.5 * math.sin(TAU * trem_rate * t))
        out[i] = x * e * gain
    return out


def mix_into(buf, samples, start, loop):
    n = len(buf)
    for i, v in enumerate(samples):
        j = start + i
        if j >= n:
            if not loop:
                break
            j %= n
        buf[j] += v


def track_events(track, beat):
    """Expands a note track "E5:0.5 G5:0.5 R:1 ..." (durations in beats) into events."""
    events = []
    pos = 0.0
    tmpl = {k: v for k, v in track.items() if k not in ("notes", "repeat", "chords", "offset")}
    legato = float(track.get("legato", 0.9))
    seq = " ".join([track["notes"]] * int(track.get("repeat", 1)))
    for tok in seq.split():
        name, length = tok.split(":")
        length = float(length)
        if name != "R":
            for nn in name.split("+"):          # chords as C4+E4+G4
                ev = dict(tmpl)
                ev["note"] = nn
                ev["t"] = pos * beat
                ev["dur"] = length * beat * legato
                events.append(ev)
        pos += length
    return events, pos


def render(recipe, sr, rnd):
    loop = bool(recipe.get("loop", False))
    events = list(recipe.get("events", []))
    if "tracks" in recipe:
        beat = 60.0 / float(recipe["bpm"])
        length = float(recipe["beats"]) * beat
        for tr in recipe["tracks"]:
            evs, total = track_events(tr, beat)
            if abs(total - float(recipe["beats"])) > 1e-6:
                raise ValueError("track %s has %s beats, expected %s" % (tr.get("name"), total, recipe["beats"]))
            events += evs
    else:
        length = float(recipe["length"])
    n = int(round(length * sr))
    buf = [0.0] * n
    for ev in events:
        mix_into(buf, render_event(ev, sr, rnd), int(round(float(ev.get("t", 0.0)) * sr)), loop)
    peak = max(abs(v) for v in buf) or 1.0
    target = 10 ** (float(recipe.get("peak_db", -3.0)) / 20.0)
    buf = [v * target / peak for v in buf]
    if not loop:
        fade = int(float(recipe.get("fade", 0.004)) * sr)
        for i in range(min(fade, n)):
            g = i / fade
            buf[i] *= g
            buf[n - 1 - i] *= g
    return buf


def write_wav(path, buf, sr):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in buf))


def main():
    with open(os.path.join(HERE, "recipes.json")) as fh:
        book = json.load(fh)
    outdir = os.path.join(ROOT, book.get("out", "content/sounds"))
    os.makedirs(outdir, exist_ok=True)
    only = set(sys.argv[1:])
    for name, recipe in book["sounds"].items():
        if only and name not in only:
            continue
        sr = int(recipe.get("rate", book.get("rate", 44100)))
        rnd = random.Random(int(recipe.get("seed", 1)))
        buf = render(recipe, sr, rnd)
        write_wav(os.path.join(outdir, name + ".wav"), buf, sr)
        print("%s.wav %.3f s" % (name, len(buf) / sr))


if __name__ == "__main__":
    main()
