#!/usr/bin/env python3
"""Melody benchmark: CPU time of velmora playing a 30-second six-voice melody
against the fluidsynth program playing its capture (same soundfont, file
driver); note lateness in the capture; time to the first note of a run
(soundfont included) and of a later melody.

usage: python3 bench/melody.py [path/to/velmora]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora")
FONT = "/usr/share/sounds/sf2/default-GM.sf2"
NAMES = ["ド", "レ", "ミ", "ファ", "ソ", "ラ", "シ"]


def cpu(cmd, env, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=cwd,
                   check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def events(path):
    now, out = 0.0, []
    for m in mido.MidiFile(path):
        now += m.time
        if not m.is_meta:
            out.append((now, m))
    return out


def main():
    tmp = tempfile.mkdtemp(prefix="velmora-bench-melody-")
    capture = os.path.join(tmp, "capture.mid")
    env = dict(os.environ, VELMORA_AUDIO="null", VELMORA_MIDI_CAPTURE=capture, HOME=tmp,
               XDG_CACHE_HOME=os.path.join(tmp, "c"))
    # Six voices of eighth notes at tempo 120: 120 notes of 0.25 s each.
    voices = [" ".join(NAMES[(i + k) % 7] + "8" for i in range(120)) for k in range(6)]
    with open(os.path.join(tmp, "long.vel"), "w", encoding="utf-8") as f:
        f.write("「" + "、".join(voices) + "」を演奏\n")
    with open(os.path.join(tmp, "first.vel"), "w", encoding="utf-8") as f:
        f.write("「ド4」を演奏\n「レ4」を演奏\n")

    ours = cpu([VELMORA, "--console", "long.vel"], env, tmp)
    played = events(capture)
    start = next(t for t, m in played if m.type == "program_change")
    ons = sorted(t - start for t, m in played if m.type == "note_on" and m.velocity > 0)
    ideal = sorted(i * 0.25 for i in range(120) for _ in range(6))
    late = [max(0.0, (got - want) * 1000) for got, want in zip(ons, ideal)]
    theirs = cpu(["fluidsynth", "-ni", "-a", "file", "-o", "audio.file.name=/dev/null", FONT,
                  capture], env, tmp)
    print(f"30 s six-voice melody: velmora {ours:.2f} s CPU, fluidsynth {theirs:.2f} s: "
          f"{ours / theirs:.2f}x (goal <= 1.3x)")
    print(f"note lateness: mean {statistics.mean(late):.2f} ms, largest {max(late):.2f} ms "
          f"(goal: mean < 5 ms, largest < 15 ms)")

    cpu([VELMORA, "--console", "first.vel"], env, tmp)
    played = events(capture)
    ons = [t for t, m in played if m.type == "note_on" and m.velocity > 0]
    print(f"first note of a run after {ons[0] * 1000:.0f} ms (soundfont included); "
          f"a later melody's first note {(ons[1] - ons[0] - 0.5) * 1000:.1f} ms after the "
          f"previous one ended")


if __name__ == "__main__":
    main()
