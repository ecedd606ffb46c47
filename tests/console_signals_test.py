#!/usr/bin/env python3
"""Console mode under a hostile environment: standard output that refuses
writes (a full device, a closed pipe) and Ctrl+C or SIGTERM during a run."""
import os
import signal
import subprocess
import sys
import tempfile

velmora = sys.argv[1]
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def environment(tmp):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    env.pop("DISPLAY", None)
    return env


def script(tmp, name, text):
    path = os.path.join(tmp, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def started(proc):
    """Waits for the script's first line, which it prints once it runs."""
    return proc.stdout.readline().decode("utf-8").strip()


with tempfile.TemporaryDirectory() as tmp:
    env = environment(tmp)
    printing = script(tmp, "print.vel", "永遠に繰り返す\n　「あ」を表示\n繰り返し終わり\n")

    # A full device: the endless printing loop ends with a report and status 1.
    with open("/dev/full", "wb") as full:
        p = subprocess.run([velmora, "--console", printing], stdout=full, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL, env=env, cwd=tmp, timeout=60)
    err = p.stderr.decode("utf-8", "replace")
    check("/dev/full status", p.returncode, 1)
    check("/dev/full report", "標準出力に書き込めません" in err, True)

    # A reader that goes away: no silent death by SIGPIPE, a report instead.
    p = subprocess.Popen([velmora, "--console", printing], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, cwd=tmp)
    check("closed pipe first line", started(p), "あ")
    p.stdout.close()
    err = p.stderr.read().decode("utf-8", "replace")
    check("closed pipe status", p.wait(timeout=60), 1)
    check("closed pipe report", "標準出力に書き込めません" in err, True)

    # --version to a full device is a failure too.
    with open("/dev/full", "wb") as full:
        p = subprocess.run([velmora, "--version"], stdout=full, stderr=subprocess.PIPE,
                           env=env, cwd=tmp, timeout=60)
    check("--version to /dev/full", p.returncode, 1)

    # A signal stops the run at its next statement: the statements after the
    # loop never run, the run's end handling does, and the status tells which
    # signal it was.
    waiting = script(tmp, "wait.vel",
                     "「開始」を表示\n永遠に繰り返す\n　1を待て\n繰り返し終わり\n「後」を表示\n")
    busy = script(tmp, "busy.vel",
                  "「開始」を表示\n永遠に繰り返す\n　ｘ＝ｘ＋1\n繰り返し終わり\n「後」を表示\n")
    # The same after the window layer came in during the run: the console's
    # application object was replaced, and the signals are still watched.
    windowed = script(tmp, "window.vel",
                      "ボタン１を作る\n「開始」を表示\n永遠に繰り返す\n　1を待て\n繰り返し終わり\n"
                      "「後」を表示\n")
    for path in (waiting, busy, windowed):
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            name = f"{os.path.basename(path)} {sig.name}"
            p = subprocess.Popen([velmora, "--console", path], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, cwd=tmp)
            check(name + " started", started(p), "開始")
            p.send_signal(sig)
            out, err = p.communicate(timeout=60)
            check(name + " status", p.returncode, status)
            check(name + " later lines", out.decode("utf-8"), "")

    # A question waiting for an answer on standard input is interrupted too.
    asking = script(tmp, "ask.vel", "「開始」を表示\n答えは、質問（「続けますか」、はいといいえ）\n「後」を表示\n")
    p = subprocess.Popen([velmora, "--console", asking], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, stdin=subprocess.PIPE, env=env, cwd=tmp)
    check("question started", started(p), "開始")
    check("question shown", p.stdout.readline().decode("utf-8").strip(), "続けますか")
    p.send_signal(signal.SIGINT)
    out, err = p.communicate(timeout=60)
    check("question interrupted status", p.returncode, 130)
    check("question interrupted later lines", out.decode("utf-8"), "")

    # A run stuck in a write that blocks (nobody reads the pipe) ignores the
    # first Ctrl+C's request to stop; the second one ends the process at once.
    p = subprocess.Popen([velmora, "--console", printing], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, cwd=tmp)
    check("blocked writer started", started(p), "あ")
    p.send_signal(signal.SIGINT)
    p.send_signal(signal.SIGINT)
    check("second Ctrl+C status", p.wait(timeout=60), 130)
    p.stdout.close()
    p.stderr.close()

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("console signal and output checks passed")
