#!/usr/bin/env python3
"""Archive benchmark: compress and extract a 100 MB tree as ZIP, velmora's
«圧縮» and «解凍» beside Info-ZIP's zip and unzip; LZH written (alone) and
extracted beside lhasa. Prints seconds (best of two,
start-up subtracted) and the ratio velmora / other.

usage: python3 bench/archives.py [path/to/velmora]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

from timing import best_of

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "build", "velmora"))


def main():
    folder = tempfile.mkdtemp(prefix="velmora-bench-archives-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, TMPDIR=folder,
               XDG_RUNTIME_DIR=folder, VELMORA_SETTINGS_FILE=os.path.join(folder, "s.qrf"))
    rng = random.Random(1)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(2000)]
    # 100 MB in 400 files of 250 KB: text that compresses as real text does.
    for d in range(20):
        sub = os.path.join(folder, "tree", f"d{d:02}")
        os.makedirs(sub)
        for i in range(20):
            with open(os.path.join(sub, f"f{i:02}.txt"), "wb") as f:
                f.write(b" ".join(rng.choice(words) for _ in range(45000))[:250 * 1024])

    def velmora(script):
        path = os.path.join(folder, "bench.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        subprocess.run([VELMORA, "--console", path], cwd=folder, env=env, check=True,
                       stdout=subprocess.DEVNULL)

    def fresh(*names):
        for n in names:
            p = os.path.join(folder, n)
            if os.path.isdir(p):
                shutil.rmtree(p)
            elif os.path.exists(p):
                os.remove(p)

    try:
        startup = best_of(lambda: velmora(""), runs=3)
        print(f"start-up {startup:.3f} s (subtracted)")
        ours = best_of(lambda: (fresh("ours.zip"), velmora("「tree」を「ours.zip」へ圧縮\n"))) - startup
        theirs = best_of(lambda: (fresh("theirs.zip"), subprocess.run(
            ["zip", "-q", "-r", "theirs.zip", "tree"], cwd=folder, check=True)))
        print(f"圧縮 ZIP 100 MB   velmora {ours:7.3f} s   zip   {theirs:7.3f} s   "
              f"ratio {ours / theirs:5.2f}  (aim ≤ 1.5×)")
        ours = best_of(lambda: (fresh("out1"), velmora("「theirs.zip」を「out1」へ解凍\n"))) - startup
        theirs = best_of(lambda: (fresh("out2"), subprocess.run(
            ["unzip", "-q", "theirs.zip", "-d", "out2"], cwd=folder, check=True)))
        print(f"解凍 ZIP 100 MB   velmora {ours:7.3f} s   unzip {theirs:7.3f} s   "
              f"ratio {ours / theirs:5.2f}  (aim ≤ 1.5×)")
        # LZH: no Debian tool writes it, so writing is reported alone;
        # lhasa's «lha x» reads the same archive for the extraction.
        ours = best_of(lambda: (fresh("ours.lzh"), velmora("「tree」を「ours.lzh」へ圧縮\n"))) - startup
        size = os.path.getsize(os.path.join(folder, "ours.lzh")) / 1e6
        print(f"圧縮 LZH 100 MB   velmora {ours:7.3f} s   ({size:.1f} MB written; no other writer)")
        ours = best_of(lambda: (fresh("out3"), velmora("「ours.lzh」を「out3」へ解凍\n"))) - startup
        os.makedirs(os.path.join(folder, "out4"), exist_ok=True)
        theirs = best_of(lambda: (fresh("out4"), os.makedirs(os.path.join(folder, "out4")),
                                  subprocess.run(["lha", "xq", "../ours.lzh"],
                                                 cwd=os.path.join(folder, "out4"), check=True)))
        print(f"解凍 LZH 100 MB   velmora {ours:7.3f} s   lha x {theirs:7.3f} s   "
              f"ratio {ours / theirs:5.2f}  (aim ≤ 2×)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
