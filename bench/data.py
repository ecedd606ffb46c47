#!/usr/bin/env python3
"""Benchmarks of the data statements, each beside Python 3 doing the same work:
sorting 100,000 numbers (小さい順) and 100,000 words (名前順) against sorted(),
and 10,000 reads of "設定" from a store of 10,000 values against configparser
loading the same file once and reading the same keys. Prints seconds (best of
three) with the time of the same script without the measured statement
subtracted, and the ratio velmora / Python.

usage: python3 bench/data.py [path/to/velmora]
"""
import os
import random
import sys
import tempfile

from timing import best_run

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora"))
COUNT = 100000
READS = 10000


def best_of_three(cmd, env, cwd):
    return best_run(cmd, env, 3, cwd)


def write(dirname, name, text):
    path = os.path.join(dirname, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def velmora_time(tmp, env, setup, measured):
    """Seconds of `measured` alone: the script with it less the script without it."""
    full = write(tmp, "full.vel", setup + measured)
    base = write(tmp, "base.vel", setup)
    run = lambda path: best_of_three([VELMORA, "--console", path], env, tmp)
    return max(run(full) - run(base), 1e-6)


def python_time(tmp, setup, measured):
    full = write(tmp, "full.py", setup + measured)
    base = write(tmp, "base.py", setup)
    run = lambda path: best_of_three([sys.executable, path], None, tmp)
    return max(run(full) - run(base), 1e-6)


def store_text(values):
    lines = ["[HKEY_CURRENT_USER\\Software\\Velmora\\AppSettings\\B]"]
    lines += [f"k{i}=v{i}" for i in range(values)]
    return "\n".join(lines) + "\n"


def main():
    rng = random.Random(1)
    numbers = [str(rng.randrange(10 ** 9)) for _ in range(COUNT)]
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(8))
             for _ in range(COUNT)]
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "config")
        os.makedirs(os.path.join(config, "velmora"))
        store = write(os.path.join(config, "velmora"), "registry.ini", store_text(READS))
        env = dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)
        write(tmp, "numbers.txt", ",".join(numbers))
        write(tmp, "words.txt", ",".join(words))

        for label, items, word, key in (("sort 100,000 numbers", numbers, "小さい順", "float"),
                                        ("sort 100,000 words", words, "名前順", "None")):
            v = velmora_time(tmp, env, f"Ａは、「{','.join(items)}」\n",
                             f"Ａを{word}に並び替え\n")
            source = "numbers.txt" if key == "float" else "words.txt"
            p = python_time(tmp, f"a = open('{source}').read().split(',')\n",
                            f"a = sorted(a, key={key})\n")
            results.append((label, v, p))

        loop = f"Ｉに1から{READS}まで繰り返す\n　Ｋは、「k［Ｉ－１］」\n"
        # The loop without the read is the baseline.
        base = write(tmp, "base.vel", loop + "繰り返し終わり\n")
        full = write(tmp, "full.vel", loop + "　Ｖは、設定（「B」の「［Ｋ］」）\n繰り返し終わり\n")
        run = lambda path: best_of_three([VELMORA, "--console", path], env, tmp)
        v = max(run(full) - run(base), 1e-6)
        p = python_time(
            tmp, "import configparser\n",
            "c = configparser.ConfigParser(interpolation=None)\nc.optionxform = str\n"
            f"c.read({store!r}, encoding='utf-8')\n"
            "s = c['HKEY_CURRENT_USER\\\\Software\\\\Velmora\\\\AppSettings\\\\B']\n"
            f"for i in range({READS}):\n    x = s['k' + str(i)]\n")
        results.append((f"{READS:,} reads of 設定", v, p))

    for label, v, p in results:
        print(f"{label:28s} velmora {v:8.3f}s  python {p:8.3f}s  ratio {v / p:6.2f}")


if __name__ == "__main__":
    main()
