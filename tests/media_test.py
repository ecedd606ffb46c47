#!/usr/bin/env python3
"""Media playback checked with real tools: sox, lame, ffmpeg/ffprobe, cd-info
and mido make the files and read back what velmora played into WAV captures
(VELMORA_AUDIO=file:DIR) and MIDI captures (VELMORA_MIDI_CAPTURE)."""
import json
import os
import re
import subprocess
import sys
import tempfile

import mido

velmora = sys.argv[1]
# Sections to run (all when none is named): mci, wave, midi, mp3, cd, video.
sections = sys.argv[2:]
failures = []
tmp = tempfile.mkdtemp(prefix="velmora-media-")


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def near(name, got, want, tolerance):
    if got is None or abs(got - want) > tolerance:
        failures.append(f"{name}: expected {want}±{tolerance}, got {got}")


def sh(*args):
    return subprocess.run(args, cwd=tmp, capture_output=True, check=True, text=True).stdout


def run(script, audio="null", extra=None, name="s.vel"):
    """Runs a script in console mode; returns (status, stdout lines, stderr)."""
    env = dict(os.environ, VELMORA_AUDIO=audio, HOME=tmp, XDG_CACHE_HOME=os.path.join(tmp, "cache"),
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"), QT_QPA_PLATFORM="offscreen")
    env.update(extra or {})
    with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
        f.write(script)
    p = subprocess.run([velmora, "--console", name], cwd=tmp, env=env, capture_output=True,
                       timeout=90)
    return p.returncode, p.stdout.decode().splitlines(), p.stderr.decode()


def captures(folder):
    path = os.path.join(tmp, folder)
    return sorted(os.listdir(path)) if os.path.isdir(path) else []


def stat(path, channel=1):
    """sox's statistics of one channel of a WAV file."""
    err = subprocess.run(["sox", path, "-n", "remix", str(channel), "stat"], capture_output=True,
                         text=True).stderr
    values = {}
    for line in err.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            try:
                values[key.strip()] = float(value)
            except ValueError:
                pass
    return values


def seconds(path):
    return float(sh("soxi", "-D", path))


# ---------------------------------------------------------------- test media
sh("sox", "-n", "-r", "44100", "-c", "1", "tone.wav", "synth", "0.5", "sine", "1000")
sh("sox", "-n", "-r", "44100", "-c", "2", "music.wav", "synth", "4", "sine", "440")
sh("lame", "--quiet", "-b", "128", "--tt", "題名", "--ta", "歌手", "--tl", "盤", "--add-id3v2",
   "music.wav", "music.mp3")
sh("cp", "tone.wav", "fake.mp3")
for i, freq in ((1, 440), (2, 880)):
    sh("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", f"t{i}.raw", "synth",
       str(4 - i), "sine", str(freq))
with open(os.path.join(tmp, "disc.bin"), "wb") as out:
    for i in (1, 2):
        out.write(open(os.path.join(tmp, f"t{i}.raw"), "rb").read())
with open(os.path.join(tmp, "disc.cue"), "w") as f:
    f.write('FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
            '  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n')


def midi(name, notes, title=None, tempo=500000):
    song = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    song.tracks.append(track)
    if title:
        # Track names are bytes in the system code page.
        track.append(mido.MetaMessage("track_name", name=title.encode("cp932").decode("latin1")))
    track.append(mido.MetaMessage("set_tempo", tempo=tempo))
    for note in notes:
        track.append(mido.Message("note_on", note=note, velocity=100, time=0))
        track.append(mido.Message("note_off", note=note, velocity=0, time=480))
    song.save(os.path.join(tmp, name))
    return song.length


song_length = midi("song.mid", [60, 62, 64, 65, 67, 69], title="テスト曲")
sh("cp", "song.mid", "my song.mid")
midi("short.mid", [72], tempo=1000000)

# ---------------------------------------------------------------- the interpreter
if not sections or "mci" in sections:
    rows = [
        (f'open "{tmp}/song.mid" type sequencer alias m1', "", None),
        ("status m1 mode", "stopped", None),
        ("status M1 LENGTH", str(round(song_length * 1000)), None),
        ("set m1 time format msf", "", None),
        ("status m1 length", "00:03:00", None),
        ("seek m1 to 00:01:00", "", None),
        ("status m1 position", "00:01:00", None),
        ("set m1 time format ms", "", None),
        ("status m1 position", "1000", None),
        ("seek m1 to end", "", None),
        ("status m1 position", "3000", None),
        (f'open "{tmp}/song.mid" alias m1', "", "その別名はすでに使われています。"),
    ("play m1 from 2800 wait", "", None),
    ("status m1 mode", "stopped", None),
    (f'open "{tmp}/my song.mid" alias "with space"', "", None),
    ('status "with space" mode', "stopped", None),
    ("status m1 volume", "", "このデバイスではその機能を使えません。"),
        ("play nothere", "", "そのデバイスは開かれていません。"),
        ("record m1", "", "このデバイスではその機能を使えません。"),
        ("save m1 x.wav", "", "このデバイスではその機能を使えません。"),
        ("frobnicate m1", "", "知らないコマンドです。"),
        ("play m1 from abc", "", "時間の指定が正しくありません。"),
        (f'open "{tmp}/missing.mid"', "", "ファイルが見つかりません。"),
        (f'open "{tmp}/tone.wav"', "", None),
        (f'status "{tmp}/tone.wav" length', "500", None),
        (f'open "{tmp}/disc.cue" type cdaudio alias cd', "", None),
        ("set cd time format tmsf", "", None),
        ("status cd number of tracks", "2", None),
        ("status cd length track 2", "02:00:02:00", None),
        ("status cd length", "00:05:00", None),
        ("seek cd to 2", "", None),
        ("status cd position", "02:00:00:00", None),
        ("status cd current track", "2", None),
        ("seek cd to 1:00:01", "", None),
        ("status cd position", "01:00:01:00", None),
        ("seek cd to 2:00:01:30", "", None),
        ("status cd position", "02:00:01:30", None),
        ("status cd mode", "stopped", None),
        ("status cd ready", "true", None),
        ("status cd media present", "true", None),
        ("set cd door open", "", "このデバイスではその機能を使えません。"),
        # Drive letters count the machine's drives from D (none has 23); a
        # folder names the drive mounted there.
        ("open Z: type cdaudio alias z", "", "CDドライブが見つかりません。"),
        (f'open "{tmp}" type cdaudio alias z', "", "CDドライブが見つかりません。"),
        ("close all", "", None),
        ("status m1 mode", "", "そのデバイスは開かれていません。"),
    ]
    script = "".join(f"「{cmd}」をMCIに命令\n「[」＆それ＆「]」を表示\n" for cmd, _, _ in rows)
    status, out, err = run(script)
    for i, (cmd, reply, error) in enumerate(rows):
        check(f"mci reply of {cmd}", out[i] if i < len(out) else None, f"[{reply}]")
    # A failing command gives an empty answer and no report.
    check("mci errors unreported", "エラー番号" in err, False)

# ---------------------------------------------------------------- wave sound
if not sections or "wave" in sections:
    # The repeat runs on its own while the script is busy, and stops at "停止".
    status, out, err = run("「tone.wav」をリピート再生\nａは、タイマー\n永遠に繰り返す\n"
                           "　もし　タイマー－ａ＞１．５　なら　繰り返しを抜ける\n繰り返し終わり\nＭＩＤＩを停止\n"
                           "「SystemAsterisk_win」を再生\n１を待て\n「Nothing_win」を再生\n１を待て\n"
                           "「missing.wav」を再生\n", audio="file:wave")
    check("wave script status", status, 0)
    files = captures("wave")
    check("wave captures", files, ["1-wave.wav", "2-wave.wav"])
    if len(files) == 2:
        loop = os.path.join(tmp, "wave", files[0])
        near("repeated tone frequency", stat(loop).get("Rough   frequency"), 1000, 20)
        check("repeat loops past the file's end while the script is busy", seconds(loop) > 1.2, True)
        check("the loop keeps its level", stat(loop)["RMS     amplitude"] > 0.45, True)
        check("system sound heard", stat(os.path.join(tmp, "wave", files[1])).get("RMS     amplitude", 0) > 0.01, True)
    # "auto" on a machine without any sound output: one line, no error report.
    cards = open("/proc/asound/cards").read() if os.path.exists("/proc/asound/cards") else ""
    if not cards.strip() or "no soundcards" in cards:
        env = {"XDG_RUNTIME_DIR": tmp, "PULSE_SERVER": ""}
        status, out, err = run("「tone.wav」を再生\n０．２を待て\n", audio="auto", extra=env)
        check("auto without a device", (status, err), (0, "音声出力装置がないため、音は出ません。\n"))
    status, out, err = run("「missing.avi」を再生\n「a\"b.mid」を再生\n")
    check("missing file 201", "1行目　エラー番号201" in err and "missing.avi" in err, True)
    check("quote refused 499", "2行目　エラー番号499" in err and "ファイル名に「\"」は使えません。" in err, True)

# ---------------------------------------------------------------- MIDI
if not sections or "midi" in sections:
    status, out, err = run("メディアの状態を表示\n「song.mid」を再生\nMIDIのタイトルを表示\nMIDIの長さを表示\n"
                           "MIDIの時間を表示\nMIDIの状態を表示\nMIDIを一時停止\nMIDIの状態を表示\n"
                           "MIDIを一時停止\nMIDIの状態を表示\nMIDIの位置は、15\nMIDIの位置を表示\n"
                           "MIDIの音量を表示\nMIDIを停止\nメディアの状態を表示\n")
    check("midi properties", out, ["停止中", "テスト曲", str(round(song_length * 10)), "00:03", "再生中",
                                   "一時停止中", "再生中", "15", "", "停止中"])
    check("unknown property 102", "13行目　エラー番号102" in err, True)
    capture = os.path.join(tmp, "repeat.mid")
    status, out, err = run("「short.mid」をリピート再生\n２．５を待て\nＭＩＤＩを停止\n",
                           extra={"VELMORA_MIDI_CAPTURE": capture})
    notes = [m for m in mido.MidiFile(capture) if m.type == "note_on" and m.velocity > 0]
    check("repeat during a wait plays the file again", len(notes) >= 2 and all(m.note == 72 for m in notes), True)
    status, out, err = run("「song.mid」を再生\n", extra={"VELMORA_SOUNDFONT": "/nonexistent/gm.sf2"})
    check("no soundfont", "エラー番号499" in err and "General MIDIのサウンドフォントが見つかりません。" in err
          and "/nonexistent/gm.sf2" in err, True)

# ---------------------------------------------------------------- MP3
if not sections or "mp3" in sections:
    probe = json.loads(sh("ffprobe", "-v", "quiet", "-print_format", "json", "-show_format",
                          "-show_streams", "music.mp3"))
    stream, tags = probe["streams"][0], probe["format"]["tags"]
    status, out, err = run("「music.mp3」を再生\nMP3のタイトルを表示\nMP3のアーティストを表示\n"
                           "MP3のアルバムを表示\nMP3のサンプルレートを表示\nMP3のスピーカを表示\n"
                           "MP3の長さを表示\nMP3の状態を表示\nMP3のレートは、5\nMP3を停止\n")
    check("mp3 properties", out[:7], [tags["title"], tags["artist"], tags["album"],
                                      stream["sample_rate"], "ステレオ",
                                      str(int(float(probe["format"]["duration"]))), "再生中"])
    check("bad rate 403", "9行目　エラー番号403" in err, True)

    status, out, err = run("「music.mp3」を再生\nMP3のタイトルは、「新しい題」\nMP3のアーティストは、「別の人」\n"
                           "MP3のタイトルを表示\n")
    tags = json.loads(sh("ffprobe", "-v", "quiet", "-print_format", "json", "-show_format",
                         "music.mp3"))["format"]["tags"]
    check("tag write read back", (tags.get("title"), tags.get("artist")), ("新しい題", "別の人"))
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(tmp, "music.mp3"), "-f", "null", "-"],
                             capture_output=True, text=True)
    check("audio still decodes after the tag write", (decoded.returncode, decoded.stderr), (0, ""))

    # An ID3v1 tag is read in the system code page, and a write keeps it there
    # while adding the ID3v2.4 tag in UTF-8.
    sh("lame", "--quiet", "music.wav", "v1.mp3")
    with open(os.path.join(tmp, "v1.mp3"), "ab") as f:
        f.write(b"TAG" + "古い題".encode("cp932").ljust(30, b"\0") + b"\0" * 94 + b"\xff")
    status, out, err = run("「v1.mp3」を再生\nMP3のタイトルを表示\nMP3のタイトルは、「新題」\n")
    check("ID3v1 title in the code page", out, ["古い題"])
    data = open(os.path.join(tmp, "v1.mp3"), "rb").read()
    check("ID3v1 kept in the code page", data[-125:-95].rstrip(b"\0").decode("cp932"), "新題")
    check("ID3v2.4 added", (data[:3], data[3]), (b"ID3", 4))
    tags = json.loads(sh("ffprobe", "-v", "quiet", "-print_format", "json", "-show_format",
                         "v1.mp3"))["format"]["tags"]
    check("ID3v2 title read by ffprobe", tags.get("title"), "新題")

    effects = [
        ("MP3のボリューム右は、0", "right silenced"),
        ("MP3の再生速度は、200", "speed 200"),
        ("MP3のピッチは、200", "pitch 200"),
        ("MP3のレートは、22050", "rate 22050"),
    ]
    for n, (setting, name) in enumerate(effects):
        folder = f"mp3-{n}"
        wait = "３" if n == 1 else "１"
        run(f"{setting}\n「music.mp3」を再生\n{wait}を待て\nMP3を停止\n", audio=f"file:{folder}")
        files = captures(folder)
        if files != ["1-mp3.wav"]:
            failures.append(f"{name}: captures {files}")
            continue
        wav = os.path.join(tmp, folder, files[0])
        if n == 0:
            check(name, (stat(wav, 1)["RMS     amplitude"] > 0.1, stat(wav, 2)["RMS     amplitude"] < 0.001), (True, True))
        elif n == 1:
            check(name + " plays", stat(wav)["RMS     amplitude"] > 0.1, True)
            # The tone lasts half as long: about 2 s of sound in the 3 s capture.
            trimmed = os.path.join(tmp, "trimmed.wav")
            sh("sox", wav, trimmed, "remix", "1", "silence", "1", "0.02", "1%", "reverse", "silence", "1",
               "0.02", "1%", "reverse")
            near(name, seconds(trimmed), 2.0, 0.25)
        elif n == 2:
            near(name, stat(wav).get("Rough   frequency"), 880, 30)
        else:
            check(name, sh("soxi", "-r", wav).strip(), "22050")

    status, out, err = run("「fake.mp3」を再生\nビデオの状態を表示\nMP3を停止\nビデオの状態を表示\n")
    check("wav named .mp3 reports 402 and plays by fallback", ("1行目　エラー番号402" in err, out),
          (True, ["再生中", "停止中"]))

# ---------------------------------------------------------------- CD image
if not sections or "cd" in sections:
    info = sh("cd-info", "--no-header", "--no-device-info", "--cue-file", "disc.cue")
    check("cd-info sees two tracks", "CD-ROM Track List (1 - 2)" in info, True)
    status, out, err = run("CDを再生\nCDのトラック数を表示\nCDの総時間を表示\nCDの時間を表示\n"
                           "CDの現在トラックは、2\nCDの現在トラックを表示\nCDの時間を表示\n１を待て\nCDを停止\n",
                           audio="file:cd", extra={"VELMORA_CDROM": os.path.join(tmp, "disc.cue")})
    check("cd properties", out, ["2", "00:05", "00:03", "02", "00:02"])
    files = captures("cd")
    # Each track the drive starts opens its own output: track 1 briefly, then track 2.
    check("cd captures", files, ["1-cd.wav", "2-cd.wav"])
    if files:
        near("track 2's tone", stat(os.path.join(tmp, "cd", files[-1])).get("Rough   frequency"), 880, 30)
    # A script busy in a counted loop lets no events run: the check after its
    # statements still takes the disc on to its next track, and starts a
    # repeated track again once it has ended.
    busy = ("ａは、タイマー\n１０００００００００回繰り返す\n"
            "　もし　タイマー－ａ＞{}　なら　繰り返しを抜ける\n繰り返し終わり\nCDを停止\n")
    # A track played again keeps its output, so the repeat shows as a capture
    # longer than the 2 s track.
    for name, start, wait, tones, first in (
            ("busy-on", "CDの1トラックを再生", "３．４", [440, 880], (2.7, 3.3)),
            ("busy-repeat", "CDの2トラックをリピート再生", "２．７", [880], (2.4, 3.3))):
        status, out, err = run(start + "\n" + busy.format(wait), audio="file:" + name,
                               extra={"VELMORA_CDROM": os.path.join(tmp, "disc.cue")})
        files = captures(name)
        check(f"{name}: one capture per track started", (status, len(files)), (0, len(tones)))
        for f, tone in zip(files, tones):
            near(f"{name}: {f}'s tone", stat(os.path.join(tmp, name, f)).get("Rough   frequency"), tone, 30)
        if files:
            length = seconds(os.path.join(tmp, name, files[0]))
            check(f"{name}: first capture's length {length} within {first}",
                  first[0] <= length <= first[1], True)
    status, out, err = run("CDを再生\n", extra={"VELMORA_CDROM": os.path.join(tmp, "nothing.cue")})
    check("no drive 499", "エラー番号499" in err and "CDドライブが見つかりません。" in err, True)

# ---------------------------------------------------------------- video
if not sections or "video" in sections:
    for ext, codec in (("avi", "mpeg4"), ("mpg", "mpeg1video"), ("wmv", "wmv2")):
        sh("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2",
           "-c:v", codec, f"clip.{ext}")
        length = float(sh("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "default=nw=1:nk=1", f"clip.{ext}"))
        status, out, err = run(f"「clip.{ext}」を再生\nビデオの長さを表示\nビデオの状態を表示\n動画を停止\n"
                               "ビデオの状態を表示\n")
        check(f"{ext} status", (status, out[1:] if len(out) == 3 else out), (0, ["再生中", "停止中"]))
        if out:
            near(f"{ext} length", float(out[0]), length, 0.15)

print(f"{0 if failures else 1} passed, {len(failures)} failed")
for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
