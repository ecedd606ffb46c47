#!/usr/bin/env python3
"""Programs benchmark: 1,000 runs of «「/bin/true」を起動して待» beside a shell
loop running /bin/true 1,000 times (the target is within 2×), and the CPU time
velmora itself uses while «「sleep 2」を起動して待» waits (the target is under
2% of the wait). velmora's start-up is measured alone and taken off.

usage: python3 bench/programs.py [path/to/velmora]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "velmora"))
RUNS = 1000


def timed(cmd, env, cwd):
    """Wall seconds and the CPU seconds of the process itself (children that
    it waited for excluded where the caller subtracts them)."""
    start = time.perf_counter()
    pid = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                           cwd=cwd).pid
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def best(n, fn):
    return min((fn() for _ in range(n)), key=lambda r: r[0])


def main():
    tmp = tempfile.mkdtemp(prefix="velmora-bench-programs-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=tmp,
               XDG_RUNTIME_DIR=tmp, VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    env.pop("DISPLAY", None)
    scripts = {
        "empty.vel": "",
        "loop.vel": f"Ｉに1から{RUNS}まで繰り返す\n　「/bin/true」を起動して待\n繰り返し終わり\n",
        "sleep.vel": "「sleep 2」を起動して待\n",
    }
    for name, text in scripts.items():
        with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
            f.write(text)
    run = lambda name: timed([VELMORA, "--console", name], env, tmp)

    startup, _ = best(5, lambda: run("empty.vel"))
    ours, _ = best(3, lambda: run("loop.vel"))
    shell, _ = best(3, lambda: timed(["sh", "-c", f"i=0; while [ $i -lt {RUNS} ]; do /bin/true; "
                                                  "i=$((i+1)); done"], env, tmp))
    ours_net = ours - startup
    print(f"{RUNS} × 起動して待 /bin/true: {ours_net:.3f} s (start-up {startup:.3f} s taken off)")
    print(f"shell loop of {RUNS} × /bin/true: {shell:.3f} s")
    print(f"ratio {ours_net / shell:.2f} (target ≤ 2)")

    # RUSAGE of velmora alone: the sleep it waits for is its child, whose
    # time wait4 adds to velmora's; sleep uses next to none.
    _, startup_cpu = best(5, lambda: run("empty.vel"))
    wall, cpu = run("sleep.vel")
    waiting = max(0.0, cpu - startup_cpu)
    print(f"起動して待 of sleep 2: {wall:.3f} s wall, {waiting * 1000:.1f} ms CPU beyond start-up "
          f"({100 * waiting / 2:.2f}% of the wait; target < 2%)")


if __name__ == "__main__":
    main()
