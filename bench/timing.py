"""Timing the benchmarks share: the best of several runs, since a shared
machine only ever makes a run slower."""
import subprocess
import time


def best_of(fn, runs=2):
    """The shortest time `fn` took in `runs` calls, in seconds."""
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def best_run(cmd, env, runs, cwd=None):
    """The shortest time of `runs` runs of a command, its output discarded."""
    return best_of(lambda: subprocess.run(cmd, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, env=env, cwd=cwd,
                                          check=False), runs)
