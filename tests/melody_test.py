#!/usr/bin/env python3
"""Melodies ("演奏") checked through the MIDI capture (VELMORA_MIDI_CAPTURE,
read back with mido) and through the rendered WAV (aubionotes)."""
import os
import subprocess
import sys
import tempfile

import mido

velmora = sys.argv[1]
# Sections to run (both when none is named): table, behaviour.
sections = sys.argv[2:]
failures = []
tmp = tempfile.mkdtemp(prefix="velmora-melody-")
TOLERANCE = 0.05


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def run(script, audio="null", extra=None):
    capture = os.path.join(tmp, "capture.mid")
    if os.path.exists(capture):
        os.remove(capture)
    env = dict(os.environ, VELMORA_AUDIO=audio, VELMORA_MIDI_CAPTURE=capture, HOME=tmp,
               XDG_CACHE_HOME=os.path.join(tmp, "cache"), QT_QPA_PLATFORM="offscreen",
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    env.update(extra or {})
    with open(os.path.join(tmp, "m.vel"), "w", encoding="utf-8") as f:
        f.write(script)
    p = subprocess.run([velmora, "--console", "m.vel"], cwd=tmp, env=env, capture_output=True,
                       timeout=60)
    return p.returncode, p.stdout.decode().splitlines(), p.stderr.decode(), read_capture(capture)


def read_capture(path):
    """Messages with absolute times: (time, message)."""
    if not os.path.exists(path):
        return []
    now, events = 0.0, []
    for m in mido.MidiFile(path):
        now += m.time
        if not m.is_meta:
            events.append((now, m))
    return events


def notes_of(events):
    """(channel, note, start, duration) of every note, times from the first
    program change; a note-on without its note-off has duration None."""
    start = next((t for t, m in events if m.type == "program_change"), 0.0)
    notes, open_notes = [], {}
    for t, m in events:
        if m.type == "note_on" and m.velocity > 0:
            open_notes[(m.channel, m.note)] = len(notes)
            notes.append([m.channel, m.note, t - start, None, m.velocity])
        elif m.type == "note_off" or (m.type == "note_on" and m.velocity == 0):
            i = open_notes.pop((m.channel, m.note), None)
            if i is not None:
                notes[i][3] = t - start - notes[i][2]
                if m.type == "note_off" and m.velocity != 0:
                    failures.append(f"note-off velocity {m.velocity}")
    return notes


def same_notes(name, got, want):
    if len(got) != len(want):
        failures.append(f"{name}: expected {len(want)} notes {want}, got {got}")
        return
    for g, w in zip(got, want):
        channel, note, start, duration, velocity = g
        if (channel, note, velocity) != (w[0], w[1], 121) or duration is None or \
                abs(start - w[2]) > TOLERANCE or abs(duration - w[3]) > TOLERANCE:
            failures.append(f"{name}: expected {w}, got {g}")


def programs(events):
    return [(m.channel, m.program) for _, m in events if m.type == "program_change"]


if not sections or "table" in sections:
    # Rows: script lines, expected notes (channel, note, start s, duration s).
    rows = [
        ("quarter notes", "「ド4 レ4 ミ4」を演奏",
         [(0, 60, 0, .5), (0, 62, .5, .5), (0, 64, 1, .5)]),
        ("octave up persists", "「ド2 上 ド2」を演奏\n「ド4」を演奏",
         [(0, 60, 0, 1), (0, 72, 1, 1), (0, 72, 2, .5)]),
        ("length carried over", "「ド4 レ」を演奏", [(0, 60, 0, .5), (0, 62, .5, .5)]),
        ("chord on three channels", "「ド4, ミ4, ソ4」を演奏",
         [(0, 60, 0, .5), (1, 64, 0, .5), (2, 67, 0, .5)]),
        ("rest of a beat", "「休み4 ド4」を演奏", [(0, 60, .5, .5)]),
        ("sharp eighth", "「ド＃8 レ8」を演奏", [(0, 61, 0, .25), (0, 62, .25, .25)]),
        ("unknown flat reads as its first name", "「ド8 レｂ」を演奏", [(0, 60, 0, .25), (0, 62, .25, .25)]),
        ("instrument and channel tokens", "「＠40 ド4 ＃3 レ4」を演奏", [(0, 60, 0, .5), (3, 62, .5, .5)]),
        ("voices of different lengths", "「ド4 レ4 ミ4、ソ2」を演奏",
         [(0, 60, 0, .5), (1, 67, 0, 1), (0, 62, .5, .5), (0, 64, 1, .5)]),
        ("a note past 127 is a rest", "「上 上 上 上 上 上 ド4 下 ド4」を演奏", [(0, 120, .5, .5)]),
        ("length 3 is a half-note triplet", "「ド3 レ6」を演奏", [(0, 60, 0, 2 / 3), (0, 62, 2 / 3, 1 / 3)]),
        ("tempo 0 plays at 120", "テンポは、０\n「ド4」を演奏", [(0, 60, 0, .5)]),
        ("tempo 240", "テンポは、２４０\n「ド4 レ8」を演奏", [(0, 60, 0, .25), (0, 62, .25, .125)]),
    ]
    for name, script, want in rows:
        # The capture holds the moments the messages were sent: a machine busy
        # with other work can wake the player late once. A row that fails runs
        # a second time, and only the second run counts.
        for attempt in range(2):
            before = len(failures)
            status, out, err, events = run(script + "\n")
            check(f"{name}: status", (status, err), (0, ""))
            notes = sorted(notes_of(events), key=lambda n: (round(n[2], 1), n[0]))
            same_notes(name, notes, sorted(want, key=lambda n: (round(n[2], 1), n[0])))
            expected = [(k, 1) for k in range(6)] * script.count("演奏")
            if "＠40" in script:
                expected.append((0, 40))  # "＠" changes the voice's own channel
            check(f"{name}: six program changes at every start", programs(events), expected)
            if attempt == 0 and len(failures) > before:
                print(f"retrying {name}: {failures[before:]}")
                del failures[before:]
                continue
            break

if not sections or "behaviour" in sections:
    status, out, err, events = run("音色は、７３\n「ド4」を演奏\n")
    check("instrument item", programs(events), [(k, 73) for k in range(6)])

    # The statement returns only when the melody has ended.
    status, out, err, events = run("ａは、タイマー\n「ド4 レ4 ミ4」を演奏\n（タイマー－ａ）を表示\n")
    # (The first melody also opens the synthesizer.)
    check("statement waits for the melody", len(out) == 1 and 1.4 <= float(out[0]) <= 3.0, True)

    # An unknown note name is reported with its token; the rest plays.
    status, out, err, events = run("「ヌ4 ド4」を演奏\n")
    check("unknown note status", status, 1)
    check("unknown note message", "正しくない音階が入力されています。" in err and "ヌ４" in err, True)
    same_notes("after an unknown note", notes_of(events), [(0, 60, 0, .5)])

    # No soundfont: 499 with the path, and nothing reaches a synthesizer.
    status, out, err, events = run("「ド4」を演奏\n", extra={"VELMORA_SOUNDFONT": "/nonexistent/gm.sf2"})
    check("no soundfont", ("エラー番号499" in err, "/nonexistent/gm.sf2" in err,
                           [m for _, m in events if m.type == "note_on"]), (True, True, []))

    # A timer's "終了" ends a long melody at once, every note released.
    status, out, err, events = run("ウィンドウ1を作る\nタイマー1の時間は、500\n「ド1 ド1 ド1 ド1、ミ1 ミ1」を演奏\n"
                                   "手順は　タイマー１が時間になった\n終了\n終わり\n")
    timed = [t for t, m in events if m.type in ("note_on", "note_off")]
    notes = notes_of(events)
    check("stop request ends the melody", bool(timed) and max(timed) < 0.5 + 0.1 + 0.3, True)
    check("every note released", all(n[3] is not None for n in notes) and len(notes) == 2, True)

    # "MIDIを停止" closes the output; the next melody opens it again (a new file).
    status, out, err, events = run("「ド8」を演奏\nMIDIを停止\n「レ8」を演奏\n", audio="file:wav")
    check("a new output after the stop statement", sorted(os.listdir(os.path.join(tmp, "wav"))),
          ["1-melody.wav", "2-melody.wav"])

    # The rendered sound: a flute playing C4, D4, E4, as aubiopitch hears it in
    # the middle of each note's span (the output's latency is about 0.1 s).
    status, out, err, events = run("音色は、７３\n「ド4 レ4 ミ4」を演奏\n０．５を待て\n", audio="file:flute")
    wav = os.path.join(tmp, "flute", "1-melody.wav")
    heard = subprocess.run(["aubiopitch", "-i", wav, "-u", "midi"], capture_output=True, text=True).stdout
    track = [tuple(map(float, line.split())) for line in heard.splitlines() if len(line.split()) == 2]
    for note, (begin, end) in ((60, (.2, .5)), (62, (.7, 1.0)), (64, (1.2, 1.5))):
        inside = sorted(round(p) for t, p in track if begin <= t <= end)
        check(f"flute note {note} heard", inside[len(inside) // 2] if inside else None, note)

print(f"{0 if failures else 1} passed, {len(failures)} failed")
for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
