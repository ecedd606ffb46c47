#!/usr/bin/env python3
"""How the interpreter's time and memory grow with the size of its input:
each workload runs at full size and at a tenth of it, and the table gives
both times, both peak memories and the ratio of the two times (about 10
means linear; 100 would mean quadratic).

usage: python3 bench/sizes.py [path/to/velmora]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def long_line(n):
    """One statement line of n characters."""
    return (f"ｘは、「{'a' * n}」\n「［文字数（ｘ）］」を表示\n", {})


def nested_loops(n):
    """n 繰り返す blocks nested in one another."""
    body = "1回繰り返す\n" * n + "ｃは、ｃ＋1\n" + "繰り返し終わり\n" * n
    return ("ｃは、0\n" + body + "「［ｃ］」を表示\n", {})


def array_appends(n):
    """An array filled element by element, then summed by index."""
    return (f"Ｉに1から{n}まで繰り返す\n　点（Ｉ）は、Ｉ\n繰り返し終わり\n"
            f"ｓは、0\nＩに1から{n}まで繰り返す\n　ｓは、ｓ＋点（Ｉ）\n繰り返し終わり\n"
            "「［ｓ］」を表示\n", {})


def text_appends(n):
    """A text built by joining a piece to its own variable n times."""
    return (f"ｓは、「」\n{n}回繰り返す\n　ｓは、ｓ＆「abc」\n繰り返し終わり\n"
            "「［文字数（ｓ）］」を表示\n", {})


def includes(n):
    """参照 of the same library n times, its procedure called each time."""
    lib = "手順は　足す\n　ｃは、ｃ＋1\n終わり\n"
    return (f"ｃは、0\n{n}回繰り返す\n　「lib.vel」を参照\n　足す\n繰り返し終わり\n"
            "「［ｃ］」を表示\n", {"lib.vel": lib})


WORKLOADS = [
    ("a 10 MB statement line", long_line, 10_000_000),
    ("100,000 nested loops", nested_loops, 100_000),
    ("1,000,000 array element writes and reads", array_appends, 1_000_000),
    ("1,000,000 joins of a piece to a text", text_appends, 1_000_000),
    ("10,000 参照 of the same file", includes, 10_000),
]


def run(velmora, folder, script, files, env):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    path = os.path.join(folder, "size.vel")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    # Peak memory of this one child: run it from a fresh helper process.
    probe = ("import resource,subprocess,sys,time\n"
             "t=time.perf_counter()\n"
             "r=subprocess.run(sys.argv[1:],stdout=subprocess.PIPE,stderr=subprocess.PIPE)\n"
             "t=time.perf_counter()-t\n"
             "m=resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
             "print(t,m,r.returncode);print(r.stdout.decode(errors='replace').strip()[:60])\n")
    out = subprocess.run([sys.executable, "-c", probe, velmora, "--console", path],
                         cwd=folder, env=env, capture_output=True, text=True, check=True)
    first, *rest = out.stdout.splitlines()
    took, peak, status = first.split()
    return float(took), int(peak) / 1024, int(status), (rest[0] if rest else "")


def main():
    velmora = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora")
    velmora = os.path.abspath(velmora)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    print(f"{'workload':44} {'tenth':>9} {'full':>9} {'ratio':>6} {'peak MB':>15}  result")
    for name, make, size in WORKLOADS:
        results = []
        for n in (size // 10, size):
            with tempfile.TemporaryDirectory() as tmp:
                env["XDG_RUNTIME_DIR"] = tmp
                env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "s.qrf")
                script, files = make(n)
                results.append(run(velmora, tmp, script, files, env))
        (t1, m1, s1, _), (t2, m2, s2, out) = results
        note = out if s2 == 0 else f"exit {s2}: {out}"
        print(f"{name:44} {t1:8.3f}s {t2:8.3f}s {t2 / max(t1, 1e-3):6.1f} "
              f"{m1:6.0f} → {m2:6.0f}  {note}", flush=True)


if __name__ == "__main__":
    main()
