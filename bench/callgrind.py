#!/usr/bin/env python3
"""Instructions per pass of the counting loop, per procedure call and per call
of a recursive procedure, counted by valgrind's callgrind for Velmora, Python and
(when installed) Lua 5.4: each program runs at two sizes, and the difference divided by the
difference in passes or calls is the cost of one, free of start-up.

usage: python3 bench/callgrind.py [path/to/velmora]
"""
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
N = 20000


def fib_calls(n):
    """How many calls fib(n) makes: 2 F(n+1) - 1."""
    a, b = 0, 1
    for _ in range(n + 1):
        a, b = b, a + b
    return 2 * a - 1


def repeated(n):
    return n


FIB_VEL = ("{n}をフィボ\n終了\n手順は　フィボ（［n］を）\n"
           "　もし　n＜2　なら\n　　答えは、n\n　　手順から抜ける\n　もし終わり\n"
           "　ここだけの変数は、a\n　n－1をフィボ\n　aは、答え\n　n－2をフィボ\n　答えは、a＋答え\n終わり\n")
FIB_PY = "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\nfib({n})\n"
FIB_LUA = ("local function fib(n) if n < 2 then return n end "
           "return fib(n - 1) + fib(n - 2) end\nfib({n})\n")

# name, Velmora, Python and Lua programs, the two sizes, passes or calls at a size
CASES = [
    ("counting-loop pass",
     lambda n: f"ｘは、0\n{n}回繰り返す\n　ｘは、ｘ＋1\n繰り返し終わり\n",
     lambda n: f"x = 0\nfor _ in range({n}):\n    x = x + 1\n",
     lambda n: f"local x = 0\nfor _ = 1, {n} do x = x + 1 end\n",
     (N, 2 * N), repeated),
    ("procedure call",
     lambda n: f"ｘは、0\n{n}回繰り返す\n　足す\n繰り返し終わり\n終了\n手順は　足す\n　ｘは、ｘ＋1\n終わり\n",
     lambda n: f"x = 0\ndef add():\n    global x\n    x = x + 1\nfor _ in range({n}):\n    add()\n",
     lambda n: f"x = 0\nfunction add() x = x + 1 end\nfor _ = 1, {n} do add() end\n",
     (N, 2 * N), repeated),
    ("recursive call (fib)",
     lambda n: FIB_VEL.format(n=n),
     lambda n: FIB_PY.format(n=n),
     lambda n: FIB_LUA.format(n=n),
     (17, 20), fib_calls),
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
        lua = shutil.which("lua5.4") or shutil.which("lua")
        # Python's own speed differs by build: the distribution's (optimised
        # with profiles) against one built from source without them.
        print(f"python: {sys.executable} ({platform.python_version()})")
        print(f"{'instructions per':24} {'velmora':>10} {'python':>10} {'lua':>10} "
              f"{'vel/py':>7} {'vel/lua':>7}")
        for name, vel, py, lu, sizes, units in CASES:
            counts = {}
            languages = [("velmora", vel, [velmora, "--console"], "vel"),
                         ("python", py, [sys.executable], "py")]
            if lua:
                languages.append(("lua", lu, [lua], "lua"))
            for lang, make, cmd, ext in languages:
                costs = []
                for n in sizes:
                    path = os.path.join(tmp, f"p.{ext}")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(make(n))
                    costs.append(instructions(cmd + [path], env, tmp))
                counts[lang] = (costs[1] - costs[0]) / (units(sizes[1]) - units(sizes[0]))
            vel_lua = f"{counts['velmora'] / counts['lua']:7.2f}" if lua else "      -"
            lua_count = f"{counts['lua']:10.0f}" if lua else "         -"
            print(f"{name:24} {counts['velmora']:10.0f} {counts['python']:10.0f} {lua_count} "
                  f"{counts['velmora'] / counts['python']:7.2f} {vel_lua}", flush=True)


if __name__ == "__main__":
    main()
