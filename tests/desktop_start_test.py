#!/usr/bin/env python3
"""A script opened from the file manager: no terminal. With a display, an
error report is a message box on that display (checked on a private Xvfb
display); without a display and without any terminal, the run still ends with
its exit status.

usage: desktop_start_test.py VELMORA
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

velmora = sys.argv[1]
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def wait_for(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


with tempfile.TemporaryDirectory() as tmp:
    os.chmod(tmp, 0o700)
    bad = os.path.join(tmp, "bad.vel")
    good = os.path.join(tmp, "good.vel")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("ほげ\n")
    with open(good, "w", encoding="utf-8") as f:
        f.write("「よし」を表示\n")
    env = dict(os.environ, XDG_RUNTIME_DIR=tmp, VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)

    # No display, no terminal: every standard stream is /dev/null.
    for path, status in ((good, 0), (bad, 1)):
        p = subprocess.run([velmora, path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env, cwd=tmp, timeout=60)
        check(f"no display, no terminal: {os.path.basename(path)}", p.returncode, status)

    if not (shutil.which("Xvfb") and shutil.which("xwininfo")):
        print("SKIP: the display half needs Xvfb and xwininfo (xvfb, x11-utils)")
    else:
        # Xvfb picks a free display number and writes it to the pipe.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            display = ":" + numbers.readline().strip()
        xenv = dict(env, DISPLAY=display)

        def tree():
            p = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, env=xenv)
            return p.stdout.decode("utf-8", "replace") if p.returncode == 0 else ""

        try:
            check("Xvfb answers", wait_for(lambda: tree() != ""), True)
            # Its output goes to a file, not a pipe no one reads while it runs:
            # a run that writes much (warnings of an instrumented build) must
            # not stop on a full pipe before it shows its box.
            err_path = os.path.join(tmp, "stderr.txt")
            with open(err_path, "wb") as err_file:
                run = subprocess.Popen([velmora, bad], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=err_file, env=xenv, cwd=tmp)
            # The report is a dialog window of velmora with its message-box title.
            shown = wait_for(lambda: '"Velmora nova": ("velmora"' in tree() or run.poll() is not None)
            shown = shown and run.poll() is None
            run.terminate()
            run.wait(timeout=30)
            with open(err_path, "rb") as f:
                err = f.read().decode("utf-8", "replace")
            if not shown:
                failures.append(f"error shown in a message box: none (exit status {run.returncode}); "
                                f"standard error ends with {err[-2000:]!r}")
            check("nothing on standard error", "エラー番号" in err, False)
        finally:
            xvfb.terminate()
            xvfb.wait(timeout=30)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("desktop start checks passed")
