#!/usr/bin/env python3
"""Media benchmarks, side by side:
- a 1,000,000-pass loop with a MIDI file repeating against the loop alone: the
  loops' own time, read by the script around them (five loops a run, best of
  three runs), and the whole runs' wall and CPU time, which also hold the
  synthesizer's one-time start;
- CPU time of a 30 s MP3 at speed 150 against gst-launch-1.0 with the same
  elements into fakesink;
- CPU time of a 30 s MIDI file against the fluidsynth program (same soundfont,
  file driver).

usage: python3 bench/media.py [path/to/velmora]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "build", "velmora"))
FONT = "/usr/share/sounds/sf2/default-GM.sf2"


def measure(cmd, env, cwd):
    """(wall seconds, CPU seconds of the child) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=cwd,
                   check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def song(path, seconds):
    mid = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    for i in range(seconds * 4):
        for voice, base in enumerate((48, 60, 64, 67)):
            track.append(mido.Message("note_on", channel=voice, note=base + i % 12, velocity=90, time=0))
        track.append(mido.Message("note_off", channel=0, note=48 + i % 12, time=240))
        for voice, base in enumerate((60, 64, 67), start=1):
            track.append(mido.Message("note_off", channel=voice, note=base + i % 12, time=0))
    mid.save(path)


def main():
    tmp = tempfile.mkdtemp(prefix="velmora-bench-media-")
    env = dict(os.environ, VELMORA_AUDIO="null", HOME=tmp, XDG_CACHE_HOME=os.path.join(tmp, "c"))
    song(os.path.join(tmp, "song.mid"), 30)
    song(os.path.join(tmp, "short.mid"), 2)
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "tone.wav", "synth", "30", "sine", "440"],
                   cwd=tmp, check=True)
    subprocess.run(["lame", "--quiet", "tone.wav", "tone.mp3"], cwd=tmp, check=True)
    loop = "ｘは、０\n１００００００回繰り返す\n　ｘは、ｘ＋１\n繰り返し終わり\n"
    # The timer steps in hundredths, so five loops are timed together.
    timed = ("ａは、タイマー\n５回繰り返す\n" + loop + "繰り返し終わり\n（タイマー－ａ）を表示\n")
    scripts = {
        "loop.vel": loop,
        "open_midi.vel": "「short.mid」をリピート再生\nＭＩＤＩを停止\n",
        "empty.vel": "",
        "loop_midi.vel": "「short.mid」をリピート再生\n" + loop + "ＭＩＤＩを停止\n",
        "timed.vel": timed,
        "timed_midi.vel": "「short.mid」をリピート再生\n" + timed + "ＭＩＤＩを停止\n",
        # The media runs use the waiting statement; the same wait without
        # media is measured too and taken off, so the waiting's own cost (the
        # run time's, not the players') does not count.
        "mp3.vel": "MP3の再生速度は、150\n「tone.mp3」を再生\n２０を待て\nMP3を停止\n",
        "wait20.vel": "２０を待て\n",
        "midi.vel": "「song.mid」を再生\n３０を待て\nMIDIを停止\n",
        "wait30.vel": "３０を待て\n",
    }
    for name, text in scripts.items():
        with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
            f.write(text)
    run = lambda script: measure([VELMORA, "--console", script], env, tmp)
    best = lambda script: min((run(script) for _ in range(3)), key=lambda r: r[0])
    def loop_seconds(script):
        p = subprocess.run([VELMORA, "--console", script], capture_output=True, env=env, cwd=tmp)
        return float(p.stdout.decode().split()[-1]) / 5

    alone = min(loop_seconds("timed.vel") for _ in range(3))
    midi_loop = min(loop_seconds("timed_midi.vel") for _ in range(3))
    print(f"1,000,000-pass loop alone {alone:.3f} s, with a MIDI file repeating {midi_loop:.3f} s: "
          f"{midi_loop / alone:.2f}x (goal <= 1.1x)")
    plain, with_midi = best("loop.vel"), best("loop_midi.vel")
    print(f"  whole runs: loop alone {plain[0]:.2f} s ({plain[1]:.2f} s CPU), with a MIDI file "
          f"repeating {with_midi[0]:.2f} s ({with_midi[1]:.2f} s CPU): {with_midi[0] / plain[0]:.2f}x "
          f"wall, {with_midi[1] / plain[1]:.2f}x CPU")
    opening, empty = best("open_midi.vel"), best("empty.vel")
    print(f"  of which opening the synthesizer and soundfont: {opening[0] - empty[0]:.2f} s wall, "
          f"{opening[1] - empty[1]:.2f} s CPU (once per open; nothing is added per statement)")
    mp3 = run("mp3.vel")[1] - run("wait20.vel")[1]
    gst = measure(["gst-launch-1.0", "-q", "filesrc", "location=tone.mp3", "!", "decodebin", "!",
                   "audioconvert", "!", "pitch", "tempo=1.5", "!", "audioconvert", "!", "volume", "!",
                   "audiopanorama", "!", "audioresample", "!", "fakesink", "sync=true"], env, tmp)[1]
    print(f"MP3 30 s at speed 150: velmora {mp3:.2f} s CPU, gst-launch {gst:.2f} s: "
          f"{mp3 / gst:.2f}x (goal <= 1.3x)")
    midi = run("midi.vel")[1] - run("wait30.vel")[1]
    fluid = measure(["fluidsynth", "-ni", "-a", "file", "-o", "audio.file.name=/dev/null",
                     "-o", "player.timing-source=system", FONT, "song.mid"], env, tmp)[1]
    print(f"MIDI 30 s: velmora {midi:.2f} s CPU, fluidsynth {fluid:.2f} s: "
          f"{midi / fluid:.2f}x (goal <= 1.3x)")


if __name__ == "__main__":
    main()
