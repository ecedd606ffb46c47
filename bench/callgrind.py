#!/usr/bin/env python3
"""Instructions per pass of the counting loop and per procedure call, counted
by valgrind's callgrind for Velmora and Python: each program runs with N and
with 2N repetitions, and the difference divided by N is the cost of one, free
of start-up.

usage: python3 bench/callgrind.py [path/to/velmora]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
N = 20000

CASES = [
    ("counting-loop pass",
     lambda n: f"ｘは、0\n{n}回繰り返す\n　ｘは、ｘ＋1\n繰り返し終わり\n",
     lambda n: f"x = 0\nfor _ in range({n}):\n    x = x + 1\n"),
    ("procedure call",
     lambda n: f"ｘは、0\n{n}回繰り返す\n　足す\n繰り返し終わり\n終了\n手順は　足す\n　ｘは、ｘ＋1\n終わり\n",
     lambda n: f"x = 0\ndef add():\n    global x\n    x = x + 1\nfor _ in range({n}):\n    add()\n"),
]


def instructions(cmd, env, folder):
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    with open(out, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"summary:\s+(\d+)", line) or re.match(r"totals:\s+(\d+)", line)
            if m:
                return int(m.group(1))
    raise RuntimeError("callgrind wrote no total")


def main():
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed: apt-get install valgrind (scripts/setup.sh installs it)")
    velmora = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as tmp:
        env["XDG_RUNTIME_DIR"] = tmp
        env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "s.qrf")
        print(f"{'instructions per':24} {'velmora':>10} {'python':>10} {'ratio':>7}")
        for name, vel, py in CASES:
            counts = {}
            for lang, make, cmd in (("velmora", vel, [velmora, "--console"]),
                                    ("python", py, [sys.executable])):
                costs = []
                for n in (N, 2 * N):
                    path = os.path.join(tmp, f"p.{'vel' if lang == 'velmora' else 'py'}")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(make(n))
                    costs.append(instructions(cmd + [path], env, tmp))
                counts[lang] = (costs[1] - costs[0]) / N
            print(f"{name:24} {counts['velmora']:10.0f} {counts['python']:10.0f} "
                  f"{counts['velmora'] / counts['python']:7.2f}", flush=True)


if __name__ == "__main__":
    main()
