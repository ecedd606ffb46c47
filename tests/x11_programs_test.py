#!/usr/bin/env python3
"""«起動中プログラム一覧» under a real window manager: openbox manages an Xvfb
display holding another program's window (xmessage) and two script windows
while the script's message box, a transient of its window, is open. The list
the script saves must be the managed windows' titles in openbox's stacking
order as xprop reads them, transients left out."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

velmora = sys.argv[1]

SCRIPT = """ウィンドウ１を作る
ウィンドウ１の名前は、「一つ目の窓」
ウィンドウ１を表示
ウィンドウ２を作る
ウィンドウ２の名前は、「二つ目の, 窓」
ウィンドウ２を表示
タイマー１の時間は、200
「確認の箱」を表示
待機
手順は　タイマー１が時間になった
　起動中プログラム一覧を「list.txt」へ保存
終わり
"""


def xprop(env, *args):
    p = subprocess.run(["xprop", *args], env=env, capture_output=True, timeout=10)
    return p.stdout.decode("utf-8", "replace")


def title_of(env, wid):
    """The title as a client of the window manager sees it, or None for a transient."""
    text = xprop(env, "-id", wid, "WM_TRANSIENT_FOR", "_NET_WM_NAME", "WM_NAME")
    if re.search(r"^WM_TRANSIENT_FOR\(WINDOW\): window id # 0x[0-9a-f]*[1-9a-f]", text, re.M):
        return None
    for prop in ("_NET_WM_NAME", "WM_NAME"):
        m = re.search(rf'^{prop}\([^)]*\) = "(.*)"$', text, re.M)
        if m and m.group(1):
            return m.group(1)
    return ""


def stacking(env):
    """(titles of the non-transient clients bottom to top, number of transients)."""
    text = xprop(env, "-root", "_NET_CLIENT_LIST_STACKING")
    ids = re.findall(r"0x[0-9a-f]+", text.split("#", 1)[1]) if "#" in text else []
    titles, transients = [], 0
    for wid in ids:
        t = title_of(env, wid)
        if t is None:
            transients += 1
        elif t:
            titles.append(t)
    return titles, transients


def named(wanted, titles):
    """Every wanted title leads one of the titles (Qt may add the program's name)."""
    return all(any(t.startswith(w) for t in titles) for w in wanted)


def escape(title):
    """A list element as the language writes it: its separators escaped."""
    return title.replace(",", "{**}").replace("，", "{*/}").replace("、", "{//}")


def read_list(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def saved_forms(text):
    """The bytes a saved text may be: the system code page as iconv writes it
    (some characters, such as the em dash Qt puts in titles, by a one-way
    mapping) or UTF-8 when the code page lacks a character."""
    forms = [text.encode("utf-8")]
    p = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=forms[0],
                       capture_output=True)
    if p.returncode == 0:
        forms.append(p.stdout)
    return forms


for tool in ("Xvfb", "openbox", "xmessage", "xprop", "iconv"):
    if not shutil.which(tool):
        raise SystemExit(f"{tool} is missing: run scripts/setup.sh")
xvfb, display = start_xvfb()
procs = []


def stop_all():
    """Ends what the test started, before its folder goes."""
    while procs:
        p = procs.pop()
        p.kill()
        p.wait()


try:
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=tmp, HOME=tmp,
                   XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                   VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        # The socket can be there before the server answers: openbox starts
        # once a client can read the root window.
        deadline = time.monotonic() + 15
        while subprocess.run(["xprop", "-root", "-len", "1"], env=env,
                             capture_output=True).returncode != 0:
            if time.monotonic() > deadline:
                raise SystemExit("the display does not answer")
            time.sleep(0.1)
        # openbox has been seen to end at once, silently, on a busy machine
        # while other tests start their displays: a second try is the window
        # manager's matter, not the script's, so it gets up to three.
        tries = []
        while True:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            procs.append(wm)
            while "window id" not in xprop(env, "-root", "_NET_SUPPORTING_WM_CHECK"):
                if time.monotonic() > deadline:
                    raise SystemExit("openbox did not start in time; earlier tries: " + repr(tries))
                if wm.poll() is not None:
                    break
                time.sleep(0.1)
            if wm.poll() is None:
                break
            procs.remove(wm)
            tries.append((wm.returncode, wm.stderr.read().decode("utf-8", "replace")))
            if len(tries) == 3:
                raise SystemExit("openbox did not start: " + repr(tries))
        procs.append(subprocess.Popen(["xmessage", "-title", "other program", "hello"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        with open(os.path.join(tmp, "list.vel"), "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        script = subprocess.Popen([velmora, "list.vel"], cwd=tmp, env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        procs.append(script)
        # The list is saved every 200 ms; wait until the display holds every
        # window, then until one saved list matches what openbox reports.
        wanted = {"other program", "一つ目の窓", "二つ目の, 窓"}
        expected, transients, got = None, 0, None
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            expected, transients = stacking(env)
            got = read_list(os.path.join(tmp, "list.txt"))
            want_text = "".join(escape(t) + "," for t in expected)
            if named(wanted, expected) and transients >= 1 and got in saved_forms(want_text):
                break
            time.sleep(0.1)
        failures = []
        if not named(wanted, expected or []):
            failures.append(f"openbox does not manage every window: {expected!r}")
        if transients < 1:
            failures.append("the message box is not a transient client")
        want_text = "".join(escape(t) + "," for t in (expected or []))
        if got not in saved_forms(want_text):
            failures.append(f"running programs {got!r}, openbox stacking {want_text!r}")
        stop_all()
        if failures:
            print("\n".join(failures))
            sys.exit(1)
        print(f"running programs under openbox: {want_text}")
finally:
    stop_all()
    xvfb.kill()
    xvfb.wait()
