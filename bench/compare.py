#!/usr/bin/env python3
"""The interpreter's hot paths side by side with Python 3 and Lua 5.4, in one
run: each workload written in the three languages, each timed several times
(best run kept, start-up of an empty script subtracted), and the ratio to
Python printed, so that Python = 1.00.

usage: python3 bench/compare.py [--runs N] [--quick] [path/to/velmora]
  --quick   smaller workloads (a tenth, fib 27) for a fast look
"""
import argparse
import os
import platform
import shutil
import sys
import tempfile

from timing import best_run

HERE = os.path.dirname(os.path.abspath(__file__))


def workloads(quick):
    loop = 500_000 if quick else 5_000_000
    fib = 27 if quick else 32
    ifs = 300_000 if quick else 3_000_000
    append = 100_000
    replace = 2_000 if quick else 20_000
    return [
        (f"counting loop, {loop:,} passes",
         f"ｘは、0\n{loop}回繰り返す\n　ｘは、ｘ＋1\n繰り返し終わり\n「［ｘ］」を表示\n",
         f"x = 0\nfor _ in range({loop}):\n    x = x + 1\nprint(x)\n",
         f"local x = 0\nfor _ = 1, {loop} do x = x + 1 end\nprint(x)\n"),
        (f"recursive procedure (fib {fib})",
         f"{fib}をフィボ\n「［答え］」を表示\n終了\n"
         "手順は　フィボ（［n］を）\n"
         "　もし　n＜2　なら\n　　答えは、n\n　　手順から抜ける\n　もし終わり\n"
         "　ここだけの変数は、a\n"
         "　n－1をフィボ\n　aは、答え\n　n－2をフィボ\n　答えは、a＋答え\n終わり\n",
         f"def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\nprint(fib({fib}))\n",
         "local function fib(n) if n < 2 then return n end "
         f"return fib(n - 1) + fib(n - 2) end\nprint(fib({fib}))\n"),
        (f"もし/他でもし/他なら in a loop, {ifs:,} passes",
         f"ａは、0\nｂは、0\nｃは、0\nＩに1から{ifs}まで繰り返す\n　ｒは、Ｉ％3\n"
         "　もし　ｒ＝0　なら\n　　ａは、ａ＋1\n　他でもし　ｒ＝1　なら\n　　ｂは、ｂ＋1\n"
         "　他なら\n　　ｃは、ｃ＋1\n　もし終わり\n繰り返し終わり\n「［ａ］［ｂ］［ｃ］」を表示\n",
         f"a = b = c = 0\nfor i in range(1, {ifs} + 1):\n    r = i % 3\n"
         "    if r == 0:\n        a = a + 1\n    elif r == 1:\n        b = b + 1\n"
         "    else:\n        c = c + 1\nprint(a, b, c)\n",
         f"local a, b, c = 0, 0, 0\nfor i = 1, {ifs} do\n  local r = i % 3\n"
         "  if r == 0 then a = a + 1 elseif r == 1 then b = b + 1 else c = c + 1 end\n"
         "end\nprint(a, b, c)\n"),
        (f'append "abc" to a text {append:,} times',
         f"ｓは、「」\n{append}回繰り返す\n　ｓは、ｓ＆「abc」\n繰り返し終わり\n「［文字数（ｓ）］」を表示\n",
         f"s = ''\nfor _ in range({append}):\n    s = s + 'abc'\nprint(len(s))\n",
         f"local s = ''\nfor _ = 1, {append} do s = s .. 'abc' end\nprint(#s)\n"),
        (f"replace in a 10 KB text, {replace:,} times",
         "ｔは、「」\n1000回繰り返す\n　ｔは、ｔ＆「abcdefghij」\n繰り返し終わり\n"
         f"{replace // 2}回繰り返す\n　ｔは、置き換え（ｔ、「a」、「z」）\n"
         "　ｔは、置き換え（ｔ、「z」、「a」）\n繰り返し終わり\n「［文字数（ｔ）］」を表示\n",
         f"t = 'abcdefghij' * 1000\nfor _ in range({replace // 2}):\n"
         "    t = t.replace('a', 'z')\n    t = t.replace('z', 'a')\nprint(len(t))\n",
         f"local t = string.rep('abcdefghij', 1000)\nfor _ = 1, {replace // 2} do\n"
         "  t = t:gsub('a', 'z')\n  t = t:gsub('z', 'a')\nend\nprint(#t)\n"),
    ]


def best_time(cmd, env, runs):
    return best_run(cmd, env, runs)


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velmora", nargs="?", default=os.path.join(HERE, "..", "build", "velmora"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    lua = shutil.which("lua5.4") or shutil.which("lua")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as tmp:
        env["XDG_RUNTIME_DIR"] = tmp
        env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "s.qrf")
        commands = {
            "velmora": lambda p: [args.velmora, "--console", p],
            "python": lambda p: [sys.executable, p],
        }
        if lua:
            commands["lua"] = lambda p: [lua, p]
        ext = {"velmora": "vel", "python": "py", "lua": "lua"}
        empty = {k: best_time(c(write(tmp, "empty." + ext[k], "")), env, args.runs + 2)
                 for k, c in commands.items()}
        # Python's own speed differs by build: the distribution's (optimised
        # with profiles) against one built from source without them.
        print(f"python: {sys.executable} ({platform.python_version()})")
        print(f"{'workload':44} {'python':>9} {'lua':>9} {'velmora':>9}   lua/py  vel/py")
        line = f"{'start-up of an empty script':44} {empty['python'] * 1000:7.1f}ms "
        line += f"{empty.get('lua', 0) * 1000:7.1f}ms {empty['velmora'] * 1000:7.1f}ms"
        print(line, flush=True)
        # What loading Qt Core alone costs here: no run of velmora starts faster.
        floor = os.path.join(os.path.dirname(os.path.abspath(args.velmora)), "bench",
                             "startup_floor")
        if os.path.exists(floor):
            took = best_time([floor], env, args.runs + 2)
            print(f"{'  a program that only starts Qt Core':44} {'':9} {'':9} {took * 1000:7.1f}ms",
                  flush=True)
        for name, vel, py, lu in workloads(args.quick):
            texts = {"velmora": vel, "python": py, "lua": lu}
            took = {}
            for k, c in commands.items():
                path = write(tmp, "bench." + ext[k], texts[k])
                took[k] = max(best_time(c(path), env, args.runs) - empty[k], 1e-4)
            lua_ratio = f"{took['lua'] / took['python']:7.2f}" if "lua" in took else "      -"
            print(f"{name:44} {took['python']:8.3f}s {took.get('lua', 0):8.3f}s "
                  f"{took['velmora']:8.3f}s  {lua_ratio} {took['velmora'] / took['python']:7.2f}",
                  flush=True)


if __name__ == "__main__":
    main()
