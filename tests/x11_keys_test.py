#!/usr/bin/env python3
"""Keystrokes to another program through X11: one velmora waits with a text box
in a window titled 受け手の窓 on an Xvfb display; another types into it with
«「+ab1!」を「受け手の窓」に入力». Also the report for a window that does not exist,
and keys to the task number that «起動» gives: a second velmora started by
the sender, found by its window's _NET_WM_PID."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

velmora = sys.argv[1]

RECEIVER = """ウィンドウ１を作る
ウィンドウ１の名前は、「受け手の窓」
テキスト１を作る
ウィンドウ１を表示
テキスト１に焦点
タイマー１の時間は、50
待機
手順は　タイマー１が時間になった
　もし　テキスト１の内容＝「Ab1!」　なら
　　「受け取った：［テキスト１の内容］」を表示
　　終了
　もし終わり
終わり
"""

HIDDEN = """ウィンドウ１を作る
ウィンドウ１の名前は、「隠れ窓」
ウィンドウ１のタスクバー表示は、0
ウィンドウ１を表示
ウィンドウ２を作る
ウィンドウ２の名前は、「見える窓」
ウィンドウ２を表示
「表示した」を表示
タイマー１の時間は、3000
待機
手順は　タイマー１が時間になった
　終了
終わり
"""

SENDER = """「+ab1!」を「受け手の窓」に入力
「x」を「無い窓」に入力
"""


# Started by the sender through 起動: its output shares the sender's.
NUMBERED_RECEIVER = RECEIVER.replace("受け手の窓", "番号の窓")

# The sender waits (its events running) until the test has seen the
# receiver's window; a program without a window (sleep) gives 104.
NUMBER_SENDER = """「{velmora} --console recv2.vel」を起動
番号は、それ
「［番号］」を表示
「sh -c "while [ ! -e go ]; do sleep 0.05; done"」を起動して待
「+ab1!」を番号に入力
「sleep 3」を起動
「x」をそれに入力
"""


def window_shown(env, title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                          timeout=10).stdout.decode("utf-8", "replace")
    return f'"{title}"' in tree


if not shutil.which("Xvfb"):
    raise SystemExit("Xvfb is missing: run scripts/setup.sh")
xvfb, display = start_xvfb()
try:
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in (("recv.vel", RECEIVER), ("send.vel", SENDER)):
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                f.write(text)
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=tmp,
                   VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[name] = os.path.join(tmp, name.lower())
            os.makedirs(env[name], exist_ok=True)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        receiver = subprocess.Popen([velmora, "--console", "recv.vel"], cwd=tmp, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The sender retries until the receiver's window is on the display.
        sent = None
        for _ in range(50):
            sent = subprocess.run([velmora, "--console", "send.vel"], cwd=tmp, env=env,
                                  capture_output=True, timeout=30)
            if "受け手の窓" not in sent.stderr.decode("utf-8", "replace"):
                break
            time.sleep(0.2)
        try:
            out, err = receiver.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            receiver.kill()
            out, err = receiver.communicate()
        failures = []
        if out.decode("utf-8") != "受け取った：Ab1!\n":
            failures.append(f"receiver printed {out.decode('utf-8', 'replace')!r}")
        sent_err = sent.stderr.decode("utf-8", "replace")
        if "無い窓" not in sent_err or "エラー番号104" not in sent_err or sent.returncode != 1:
            failures.append(f"missing window not reported: {sent_err!r}")
        # Taskbar presence: the window's state says whether to skip the taskbar.
        with open(os.path.join(tmp, "hidden.vel"), "w", encoding="utf-8") as f:
            f.write(HIDDEN)
        hidden = subprocess.Popen([velmora, "--console", "hidden.vel"], cwd=tmp, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        hidden.stdout.readline()  # both windows are shown

        def state(title):
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                                  timeout=10).stdout.decode("utf-8", "replace")
            ids = [l.split()[0] for l in tree.splitlines() if f'"{title}"' in l]
            if not ids:
                return "<no window>"
            p = subprocess.run(["xprop", "-id", ids[0], "_NET_WM_STATE"], env=env,
                               capture_output=True, timeout=10)
            return p.stdout.decode("utf-8", "replace")

        if "_NET_WM_STATE_SKIP_TASKBAR" not in state("隠れ窓"):
            failures.append(f"taskbar presence not applied: {state('隠れ窓')!r}")
        if "_NET_WM_STATE_SKIP_TASKBAR" in state("見える窓"):
            failures.append("a window left on the taskbar skips it")
        hidden.kill()
        hidden.communicate()
        # Keys to the task number of a program started by 起動.
        with open(os.path.join(tmp, "recv2.vel"), "w", encoding="utf-8") as f:
            f.write(NUMBERED_RECEIVER)
        with open(os.path.join(tmp, "send2.vel"), "w", encoding="utf-8") as f:
            f.write(NUMBER_SENDER.replace("{velmora}", os.path.abspath(velmora)))
        sender = subprocess.Popen([velmora, "--console", "send2.vel"], cwd=tmp, env=env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        pid_line = sender.stdout.readline().decode("utf-8", "replace").strip()
        for _ in range(100):
            if window_shown(env, "番号の窓"):
                break
            time.sleep(0.1)
        open(os.path.join(tmp, "go"), "w").close()
        try:
            out, err = sender.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            # The receiver holds the output open until it ends.
            sender.kill()
            if pid_line.isdigit():
                os.kill(int(pid_line), signal.SIGKILL)
            out, err = sender.communicate()
            failures.append("task number: the receiver did not end")
        out, err = out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
        if not pid_line.isdigit() or int(pid_line) <= 0:
            failures.append(f"task number: 起動 gave {pid_line!r}")
        if out != "受け取った：Ab1!\n":
            failures.append(f"task number: output {out!r}")
        if "［7行目　エラー番号104］" not in err or sender.returncode != 1:
            failures.append(f"task number without a window not reported: {err!r}")
        if failures:
            print("\n".join(failures))
            sys.exit(1)
        print("keys to another program: passed")
finally:
    xvfb.kill()
    xvfb.wait()
