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
                                  "みおさんを加えました", "6：みお"]),
}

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
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
                   VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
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
