#!/usr/bin/env python3
"""Menus and the tray icon on a real X display, with real peers: run under
xvfb-run. xdotool drives a console run of velmora through its menu bar and a
pop-up menu; trayer is an XEmbed tray that takes the tray icon, whose window
xwininfo finds inside trayer's, whose colour ImageMagick's import reads, and
which xdotool clicks with buttons 1 and 3."""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

velmora = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))

MENUS = """ウィンドウ１を作る
ウィンドウ１の名前は、「献立の窓」
ウィンドウ１の位置は、0，0
メニューファイルを作る
サブメニュー開くを作る
サブメニュー閉じるを作る
ウィンドウ１を表示
「準備」を表示
待機
手順は　ウィンドウ１のファイルの開くをクリック
　「開いた」を表示
　「ファイル」を１００，１２０でポップアップメニュー
終わり
手順は　ウィンドウ１のファイルの閉じるをクリック
　「閉じた」を表示
　終了
終わり
"""

TRAY = """ウィンドウ１を作る
ウィンドウ１の名前は、「トレイの窓」
「」をタスクトレイに追加
タスクトレイのアイコンは、「red.ico」
「準備」を表示
待機
手順は　ウィンドウ１でマウスが動く
　「動く」＆マウスの横を表示
終わり
手順は　ウィンドウ１をクリック
　「クリック」を表示
終わり
手順は　ウィンドウ１を右クリック
　「右クリック」を表示
　タスクトレイを消せ
　「消した」を表示
終わり
手順は　ウィンドウ１でマウスのボタンを上げる
　もし　押したボタン＝2　なら　「上げた」を表示
終わり
"""

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, expected {want!r}")


def wait_for(condition, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def run(args, **kw):
    return subprocess.run(args, capture_output=True, timeout=20, **kw).stdout.decode(
        "utf-8", "replace")


class Velmora:
    """A console run whose standard output lines are read as they come."""

    def __init__(self, script, cwd, env):
        self.proc = subprocess.Popen([velmora, "--console", script], cwd=cwd, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\n"))

    def expect(self, *wanted):
        got = []
        for _ in wanted:
            try:
                got.append(self.lines.get(timeout=15))
            except queue.Empty:
                break
        check(f"output after {wanted[0]!r}", got, list(wanted))

    def finish(self):
        try:
            _, err = self.proc.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, err = self.proc.communicate()
        return err.decode("utf-8", "replace")


def visible_windows(env):
    return set(run(["xdotool", "search", "--onlyvisible", "--classname", "velmora"],
                   env=env).split())


def menus_on_the_display(tmp, env):
    v = Velmora("menus.vel", tmp, env)
    v.expect("準備")
    win = wait_for(lambda: run(["xdotool", "search", "--onlyvisible", "--name", "献立の窓"],
                               env=env).split())
    if not win:
        failures.append("the menu window never showed")
        v.proc.kill()
        return
    win = win[0]
    before = visible_windows(env)
    # The title ファイル sits at the left of the bar; its menu opens below it.
    run(["xdotool", "mousemove", "--window", win, "20", "8", "click", "1"], env=env)
    if not wait_for(lambda: visible_windows(env) - before):
        failures.append("the menu ファイル did not open")
    run(["xdotool", "mousemove", "--window", win, "30", "35", "click", "1"], env=env)
    v.expect("開いた")
    # The pop-up menu opens where the script said; keys choose its second item.
    popup = wait_for(lambda: visible_windows(env) - before)
    if not popup:
        failures.append("the pop-up menu did not open")
    else:
        geometry = run(["xdotool", "getwindowgeometry", popup.pop()], env=env)
        check("pop-up position", "Position: 100,120" in geometry, True)
    run(["xdotool", "key", "Down", "Down", "Return"], env=env)
    v.expect("閉じた")
    err = v.finish()
    check("menu run's errors", err, "")
    check("menu run's exit status", v.proc.returncode, 0)


def tray_windows(trayer_window, env):
    """The windows inside trayer's panel, by id, with their names."""
    tree = run(["xwininfo", "-id", trayer_window, "-tree"], env=env)
    return [line.split()[0] for line in tree.splitlines()
            if line.strip().startswith("0x") and "velmora" in line.lower()]


def colour_of(window, tmp, env):
    shot = os.path.join(tmp, "icon.png")
    subprocess.run(["import", "-window", window, shot], env=env, capture_output=True,
                   timeout=20)
    return run(["convert", shot, "-gravity", "center", "-crop", "1x1+0+0", "-format",
                "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"], env=env)


def start_trayer(env):
    """(trayer, its windows) once trayer has made its panel and the window
    that owns the tray's selection: three windows, then icons are taken.
    trayer has been seen not to come up on a busy machine while other tests
    start their displays; that is the tray's matter, not the script's, so it
    gets up to three tries, and what it said is reported if none works."""
    tries = []
    while len(tries) < 3:
        said = tempfile.TemporaryFile()
        trayer = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                                   "request", "--height", "32", "--SetDockType", "false",
                                   "--transparent", "false"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=said)
        panel = wait_for(lambda: trayer.poll() is not None or (
            lambda ids: ids if len(ids) >= 3 else None)(
            run(["xdotool", "search", "--pid", str(trayer.pid)], env=env).split()))
        if panel and trayer.poll() is None:
            return trayer, panel
        running = trayer.poll() is None
        trayer.kill()
        trayer.wait()
        said.seek(0)
        tries.append(("still running without its windows" if running else
                      f"ended with {trayer.returncode}") + ": " +
                     said.read().decode("utf-8", "replace")[-500:])
    failures.append("trayer did not start: " + " | ".join(tries))
    return None, None


def tray_on_the_display(tmp, env):
    trayer, panel = start_trayer(env)
    if not trayer:
        return
    try:
        v = Velmora("tray.vel", tmp, env)
        v.expect("準備")
        icons = wait_for(lambda: [w for p in panel for w in tray_windows(p, env)])
        if not icons:
            v.proc.kill()
            failures.append("the icon's window is not inside trayer's: " + v.finish())
            return
        icon = icons[0]
        colour = wait_for(lambda: colour_of(icon, tmp, env) == "255,0,0" or None, seconds=10)
        check("icon colour", colour, True)
        run(["xdotool", "mousemove", "--window", icon, "8", "8", "click", "1"], env=env)
        v.expect("動く513", "動く514", "クリック")
        run(["xdotool", "mousemove", "--window", icon, "8", "8", "click", "3"], env=env)
        v.expect("動く516", "動く517", "右クリック", "消した", "上げた")
        gone = wait_for(lambda: not [w for p in panel for w in tray_windows(p, env)])
        check("icon taken out by 消せ", gone, True)
        v.proc.kill()
        err = v.finish()
        check("tray notices", "タスクトレイ" in err, False)
        # A run that ends takes its icon out as well.
        with open(os.path.join(tmp, "tray2.vel"), "w", encoding="utf-8") as f:
            f.write("ウィンドウ１を作る\n「」をタスクトレイに追加\n「準備」を表示\n"
                    "タイマー１の時間は、100\n待機\n"
                    "手順は　タイマー１が時間になった\n　終了\n終わり\n")
        v = Velmora("tray2.vel", tmp, env)
        v.expect("準備")
        err = v.finish()
        check("second run's errors", err, "")
        gone = wait_for(lambda: not [w for p in panel for w in tray_windows(p, env)])
        check("icon taken out at the end of the run", gone, True)
    finally:
        trayer.kill()
        trayer.wait()


def main():
    for tool in ("xdotool", "trayer", "import", "xwininfo"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run scripts/setup.sh")
    if not os.environ.get("DISPLAY"):
        raise SystemExit("no display: run this test under xvfb-run")
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        # No session bus: Qt finds the XEmbed tray, not a StatusNotifier host.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "settings.qrf")
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")):
            env[name] = os.path.join(tmp, sub)
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        for name, text in (("menus.vel", MENUS), ("tray.vel", TRAY)):
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                f.write(text)
        shutil.copy(os.path.join(HERE, "scripts", "menus", "red.ico"), tmp)
        menus_on_the_display(tmp, env)
        tray_on_the_display(tmp, env)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("menus and tray icon on X11: passed")


if __name__ == "__main__":
    main()
