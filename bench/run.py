#!/usr/bin/env python3
"""Benchmarks of the interpreter's hot paths, each next to Python 3 and Lua 5.4
doing the same work. Prints seconds (best of three, start-up subtracted) and
the ratio velmora / other.

usage: python3 bench/run.py [path/to/velmora]
"""
import os
import shutil
import sys
import tempfile

# The timing and file helpers are the side-by-side benchmark's (bench/ is on the path).
from compare import best_time, write

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora")
LUA = shutil.which("lua5.4") or shutil.which("lua")


def timed(cmd, env):
    return best_time(cmd, env, 3)


def load_script(lines):
    # The main program ends at once; the rest is procedures to prepare and index.
    body = ["終了"]
    for i in range(lines // 4):
        body += [f"手順は　手順{i}", f"　ｘは、{i}＋１", f"　「［ｘ］」を表示", "終わり"]
    return "\n".join(body) + "\n"


def load_python(lines):
    return "".join(f"def f{i}():\n    x = {i} + 1\n    print(x)\n\n" for i in range(lines // 4))


def load_lua(lines):
    return "".join(f"function f{i}()\n  local x = {i} + 1\n  print(x)\nend\n" for i in range(lines // 4))


BENCHES = [
    ("load 100,000 lines", lambda: load_script(100000),
     lambda: load_python(100000), lambda: load_lua(100000)),
    ("100,000 assignments with arithmetic",
     "ｘは、０\nＩに１から１０００００まで繰り返す\n　ｘは、ｘ＋Ｉ＊２－１\n繰り返し終わり\n",
     "x = 0\nfor i in range(1, 100001):\n    x = x + i * 2 - 1\n",
     "local x = 0\nfor i = 1, 100000 do x = x + i * 2 - 1 end\n"),
    ("counting loop, 1,000,000 passes",
     "ｘは、０\n１０００００００回繰り返す\n　ｘは、ｘ＋１\n繰り返し終わり\n".replace("１０００００００", "１００００００"),
     "x = 0\nfor _ in range(1000000):\n    x = x + 1\n",
     "local x = 0\nfor _ = 1, 1000000 do x = x + 1 end\n"),
    ("procedure called 100,000 times",
     "ｘは、０\n１０００００回繰り返す\n　足す\n繰り返し終わり\n終了\n手順は　足す\n　ｘは、ｘ＋１\n終わり\n",
     "x = 0\ndef add():\n    global x\n    x = x + 1\nfor _ in range(100000):\n    add()\n",
     "x = 0\nlocal function add() x = x + 1 end\nfor _ = 1, 100000 do add() end\n"),
    ("condition in a loop of 1,000,000 passes",
     "ｘは、０\nＩに１から１００００００まで繰り返す\n　もし　Ｉ％２＝０　なら　ｘは、ｘ＋１\n繰り返し終わり\n",
     "x = 0\nfor i in range(1, 1000001):\n    if i % 2 == 0:\n        x = x + 1\n",
     "local x = 0\nfor i = 1, 1000000 do if i % 2 == 0 then x = x + 1 end end\n"),
]


def main():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as tmp:
        env["XDG_RUNTIME_DIR"] = tmp
        env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "s.qrf")
        empty_v = timed([VELMORA, "--console", write(tmp, "empty.vel", "")], env)
        empty_p = timed([sys.executable, write(tmp, "empty.py", "")], env)
        empty_l = timed([LUA, write(tmp, "empty.lua", "")], env) if LUA else 0
        print(f"start-up: velmora {empty_v:.3f}s, python {empty_p:.3f}s, lua {empty_l:.3f}s")
        for name, vel, py, lua in BENCHES:
            vel_text = vel() if callable(vel) else vel
            v = timed([VELMORA, "--console", write(tmp, "b.vel", vel_text)], env) - empty_v
            py = py() if callable(py) else py
            lua = lua() if callable(lua) else lua
            p = timed([sys.executable, write(tmp, "b.py", py)], env) - empty_p
            line = f"{name}: velmora {v:.3f}s, python {p:.3f}s (×{v / max(p, 1e-4):.1f})"
            if LUA:
                lu = timed([LUA, write(tmp, "b.lua", lua)], env) - empty_l
                line += f", lua {lu:.3f}s (×{v / max(lu, 1e-4):.1f})"
            print(line, flush=True)


if __name__ == "__main__":
    main()
