#!/usr/bin/env python3
"""Every example in examples/ runs in console mode (windows on the offscreen
platform) and ends with status 0, driven by standard input or by a timer of
the test's own that presses the example's buttons and then ends the run.

usage: examples_test.py VELMORA SOURCE_DIR
"""
import glob
import os
import subprocess
import sys
import tempfile

velmora, source = sys.argv[1], sys.argv[2]


def driver(*statements):
    """A timer that runs the statements once, shortly after the windows exist."""
    body = "".join(f"　{s}\n" for s in statements)
    return ("タイマー９９の時間は、300\n手順は　タイマー９９が時間になった\n"
            "　タイマー９９の時間は、0\n" + body + "　終了\n終わり\n")


# example → (standard input, driver, lines standard output must hold)
CASES = {
    "hello.vel": ("", "", ["こんにちは、Velmora！", "１＋２を３倍すると9"]),
    "question.vel": ("太郎\nはい\n", "", ["太郎さん、りんごは好きですか？", "太郎さんはりんごが好き"]),
    "variables_and_arrays.vel": ("", "", ["二つ目はみかんです", "花子さんは90点"]),
    "calculator.vel": ("", driver("ボタン１をクリック", "ボタン２をクリック"),
                       ["足し算：42", "掛け算：360"]),
    "turtle_flower.vel": ("", driver(), ["まん中の色は&h000000"]),
    "clock.vel": ("", "", ["時計は3回動きました"]),
    "names.vel": ("みお\n", "", ["5人います：さくら、あおい、はると、ゆい、そうた",
                                  "みおさんを加えました",
                                  "並び替えると：あおい,さくら,そうた,はると,みお,ゆい",
                                  "6：ゆい"]),
    "files.vel": ("", "", ["ひかりさんの点数は85"]),
    "settings_and_sorting.vel": ("", "", ["1回目の起動です", "読みの順：バナナ,みかん,りんご"]),
    "dialogs.vel": ("dialogs.vel\n青\n次を検索\n\n", "",
                    ["選んだ色は&h0000FFです", "0文字目から選ばれています"]),
    "lists_and_trees.vel": ("", driver(), []),
    "melody.vel": ("", "", []),
    "media.vel": ("", "", ["00:01", "一時停止中"]),
    "archives.vel": ("", "", ["こんにちは、圧縮！", "追加です", "あいさつ.txt,メモ.txt"]),
    "browser.vel": ("", driver(), ["題名：はじめてのページ"]),
    "menus.vel": ("", driver("ウィンドウ１のファイルの挨拶をクリック", "ウィンドウ１の設定の太字をクリック",
                             "ウィンドウ１の設定の太字をクリック"),
                  ["こんにちは", "太字：1", "太字：0"]),
    "programs.vel": ("", "", ["外のプログラムから、こんにちは", "二つの語が", "そのまま届きます",
                              "命令で作った文です"]),
}


def midi_file():
    """A Standard MIDI File of one track: a middle C held for a second."""
    events = bytes([0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00])
    track = b"MTrk" + len(events).to_bytes(4, "big") + events
    return b"MThd" + (6).to_bytes(4, "big") + bytes([0, 0, 0, 1, 0x01, 0xE0]) + track

failures = []
examples = sorted(os.path.basename(p) for p in glob.glob(os.path.join(source, "examples", "*.vel")))
for name in examples:
    if name not in CASES:
        failures.append(f"{name}: no case in examples_test.py")
for name, (stdin, drive, wanted) in CASES.items():
    if name not in examples:
        failures.append(f"{name}: missing from examples/")
        continue
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(source, "examples", name), encoding="utf-8") as f:
            text = f.read()
        path = os.path.join(tmp, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(drive + text)
        # The media example plays the MIDI file it finds beside itself.
        with open(os.path.join(tmp, "曲.mid"), "wb") as f:
            f.write(midi_file())
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
                   VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"), VELMORA_AUDIO="null",
                   HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"))
        env.pop("DISPLAY", None)
        try:
            p = subprocess.run([velmora, "--console", path], input=stdin.encode(),
                               capture_output=True, env=env, cwd=tmp, timeout=60)
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: did not end")
            continue
        out = p.stdout.decode("utf-8", "replace").splitlines()
        if p.returncode != 0:
            failures.append(f"{name}: status {p.returncode}: {p.stderr.decode('utf-8', 'replace')}")
        for line in wanted:
            if line not in out:
                failures.append(f"{name}: output lacks {line!r}: {out!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(CASES)} examples ran")
