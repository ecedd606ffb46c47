#!/usr/bin/env python3
"""Files written by scripts, read back by other programs: Python's own codecs
for the text encodings and its csv module for lists."""
import csv
import io
import os
import subprocess
import sys
import tempfile

velmora = sys.argv[1]
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


SCRIPT = """「漢字とかな」＆改行＆「二行目」を「sjis.txt」へ保存
「漢字とかな」＆改行＆「二行目」を「euc.txt」へＥＵＣで保存
「漢字とabc」＆改行＆「x」を「jis.txt」へJISで保存
表は、「1,x{**}y,名前」
表（2、1）は、「2.5」
表を「t.CSV」へ保存
「古い」を「keep.txt」へ保存
「a」を「none/f.txt」へ保存
"""

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "s.vel"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    env.pop("VELMORA_CODEPAGE", None)
    p = subprocess.run([velmora, "--console", "s.vel"], cwd=tmp, env=env, capture_output=True,
                       timeout=60)
    err = p.stderr.decode("utf-8", "replace")
    check("status", p.returncode, 1)
    check("unwritable file reported", "エラー番号203" in err and "none/f.txt" in err, True)

    def read(name):
        return open(os.path.join(tmp, name), "rb").read()

    check("system code page", read("sjis.txt").decode("cp932"), "漢字とかな\r\n二行目")
    check("EUC-JP, LF line ends", read("euc.txt").decode("euc_jp"), "漢字とかな\n二行目")
    check("ISO-2022-JP", read("jis.txt").decode("iso2022_jp"), "漢字とabc\r\nx")
    rows = list(csv.reader(io.StringIO(read("t.CSV").decode("cp932"), newline="")))
    check("CSV fields", rows, [["1", "x,y", "名前"], ["2.5"]])
    check("earlier file kept", read("keep.txt").decode("cp932"), "古い")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("files: all cases passed")
