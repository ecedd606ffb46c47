#!/usr/bin/env python3
"""Files written by scripts, read back by other programs: Python's own codecs
for the text encodings and its csv module for lists."""
import csv
import io
import struct
import zlib
import os
import subprocess
import sys
import tempfile

velmora = sys.argv[1]
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def png_pixels(data):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG: (width, height, rows of pixels)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, rows, prev, stride = zlib.decompress(idat), [], None, width * channels
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i] if prev else 0
            c = prev[i - channels] if prev and i >= channels else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


PICTURE_SCRIPT = """ピクチャー１を作る
ピクチャー１について
幅は、50
高さは、40
ついて終わり
色は、赤
場所は、ピクチャー１
0，0から49，39で四角形
ピクチャー１を「out.png」へ保存
JPEG圧縮率は、30
ピクチャー１を「out.jpg」へ保存
ピクチャー１を「out.bmp」へ保存
"""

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
    check("missing folder reported", "エラー番号202" in err and "none/f.txt" in err, True)

    def read(name):
        return open(os.path.join(tmp, name), "rb").read()

    check("system code page", read("sjis.txt").decode("cp932"), "漢字とかな\r\n二行目")
    check("EUC-JP, LF line ends", read("euc.txt").decode("euc_jp"), "漢字とかな\n二行目")
    check("ISO-2022-JP", read("jis.txt").decode("iso2022_jp"), "漢字とabc\r\nx")
    rows = list(csv.reader(io.StringIO(read("t.CSV").decode("cp932"), newline="")))
    check("CSV fields", rows, [["1", "x,y", "名前"], ["2.5"]])
    check("earlier file kept", read("keep.txt").decode("cp932"), "古い")

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "p.vel"), "w", encoding="utf-8") as f:
        f.write(PICTURE_SCRIPT)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    p = subprocess.run([velmora, "--console", "p.vel"], cwd=tmp, env=env, capture_output=True,
                       timeout=60)
    check("picture script status", p.returncode, 0)
    width, height, rows = png_pixels(open(os.path.join(tmp, "out.png"), "rb").read())
    check("PNG size", (width, height), (50, 40))
    check("PNG outline corner", rows[0][0], (255, 0, 0))
    check("PNG outline far corner", rows[39][49], (255, 0, 0))
    check("PNG inside", rows[20][25], (255, 255, 255))
    jpg = open(os.path.join(tmp, "out.jpg"), "rb").read()
    sof = jpg.find(b"\xff\xc0")
    check("JPEG markers", (jpg[:2], sof > 0), (b"\xff\xd8", True))
    check("JPEG size", struct.unpack(">HH", jpg[sof + 5:sof + 9]), (40, 50))
    bmp = open(os.path.join(tmp, "out.bmp"), "rb").read()
    check("BMP size", (bmp[:2], struct.unpack("<ii", bmp[18:26])), (b"BM", (50, 40)))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("files: all cases passed")
