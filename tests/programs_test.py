#!/usr/bin/env python3
"""Programs and session requests against real peers.

Sections (all by default):
  names    Windows program names start Linux programs: PATH holds only a folder
           of recording programs, which write their name and arguments.
  session  再起動, ログオフ, 強制終了 and «ウィンドウズを終了» ask the program named by
           VELMORA_SESSION_COMMAND (a recorder); failures, other operands and
           an untrusted run.
  dbus     Without VELMORA_SESSION_COMMAND, under dbus-run-session: log-off asks
           a python3-dbus recorder owning org.gnome.SessionManager; without it,
           loginctl ends this session only; restart and shut down go to
           systemctl. Recording systemctl and loginctl come first in PATH, so
           nothing real is ever asked.
  command  命令 with MCI on a WAV made by Python's wave module; VEL in an
           untrusted run.
Every run's HOME and XDG folders lie in a temporary folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

velmora = os.path.abspath(sys.argv[1])
sections = sys.argv[2:]
failures = []
HERE = os.path.dirname(os.path.abspath(__file__))


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def make_env(tmp, **extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("XDG_") and k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                      "VELMORA_SESSION_COMMAND",
                                                      "DBUS_SESSION_BUS_ADDRESS")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "settings.qrf")
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run"), ("TMPDIR", "tmp")):
        env[name] = os.path.join(tmp, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    env.update(extra)
    return env


def run(tmp, script, env, *options, stdin=b""):
    path = os.path.join(tmp, "script.vel")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    p = subprocess.run([velmora, *options, "--console", path], cwd=tmp, env=env, input=stdin,
                       capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def recorder(folder, name, log, status=0, message=""):
    """A program that appends its name and arguments to `log`, one a line, then
    says `message` on standard error and exits with `status`. Shell built-ins
    only, so it runs with PATH holding nothing else."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f"for a in \"${{0##*/}}\" \"$@\"; do printf '%s\\n' \"$a\" >> '{log}'; done\n"
                f"printf '%s\\n' '--' >> '{log}'\n")
        if message:
            f.write(f"printf '%s\\n' '{message}' >&2\n")
        f.write(f"exit {status}\n")
    os.chmod(path, 0o755)
    return path


def records(log):
    """The calls a log holds, each as a list of name and arguments."""
    if not os.path.exists(log):
        return []
    calls, call = [], []
    for line in open(log, encoding="utf-8").read().splitlines():
        if line == "--":
            calls.append(call)
            call = []
        else:
            call.append(line)
    return calls


def wait_for_records(log, count, seconds=10):
    end = time.monotonic() + seconds
    while len(records(log)) < count and time.monotonic() < end:
        time.sleep(0.05)
    return records(log)


# ---------------------------------------------------------------- names
def names_section():
    with tempfile.TemporaryDirectory() as tmp:
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        log = os.path.join(tmp, "calls.log")
        for name in ("kate", "mtpaint", "xdg-open"):
            recorder(bin_dir, name, log)
        env = make_env(tmp, PATH=bin_dir)
        status, out, err = run(tmp, "\n".join([
            "「NOTEPAD.EXE メモ.txt」を起動して待",
            '「pbrush.exe "C:\\絵\\a.bmp"」を起動して待',
            "「explorer.exe」を起動して待",
            "「Explorer.exe /tmp」を起動して待",
            "「calc.exe」を起動して待",
            "「scandskw.exe」を起動",
            "「続く」を表示",
        ]) + "\n", env)
        check("names: output", out, "続く\n")
        check("names: calc and scandskw have none",
              ("［5行目　エラー番号201］" in err and "calc.exeが見つかりません" in err,
               "［6行目　エラー番号201］" in err), (True, True))
        check("names: calls", records(log), [
            ["kate", "メモ.txt"], ["mtpaint", "C:\\絵\\a.bmp"], ["xdg-open", tmp],
            ["xdg-open", "/tmp"]])
        # Table 203 through 起動: the program runs detached, so wait for its record.
        if os.path.exists(log):
            os.remove(log)
        status, out, err = run(tmp, "メモ帳を起動\nペイントを起動\nエクスプローラを起動\n"
                               "メモ帳は、「kate 変数の方」\nメモ帳を起動\n電卓を起動\n", env)
        got = wait_for_records(log, 4)
        check("names: table 203", sorted(got), sorted([["kate"], ["mtpaint"], ["xdg-open", tmp],
                                                       ["kate", "変数の方"]]))
        check("names: 電卓 without a calculator", "［6行目　エラー番号201］" in err, True)
        # An executable file the system cannot run: 999 with the system's message.
        broken = os.path.join(bin_dir, "broken")
        with open(broken, "wb") as f:
            f.write(b"\x7fELF not really")
        os.chmod(broken, 0o755)
        status, out, err = run(tmp, "「broken x」を起動\n「broken」を起動して待\n「後」を表示\n", env)
        check("names: a program that cannot run",
              ("［1行目　エラー番号999］" in err, "［2行目　エラー番号999］" in err,
               "broken x" in err, out), (True, True, True, "後\n"))


# ---------------------------------------------------------------- session
SESSION_SCRIPT = """ウィンドウズを再起動
「後１」を表示
ウィンドウズをログオフ
ウィンドウズを強制終了
ウィンドウズを終了
「マック」を再起動
「ウィンドウズ　」をログオフ
「他」を強制終了
「ウィンドウ」を終了
「後２」を表示
"""


def session_section():
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "session.log")
        ok = recorder(tmp, "ok-recorder", log)
        env = make_env(tmp, VELMORA_SESSION_COMMAND=ok)
        status, out, err = run(tmp, SESSION_SCRIPT, env)
        check("session: words", records(log), [["ok-recorder", w] for w in
                                               ("restart", "logoff", "forced-logoff", "shutdown")])
        check("session: the script runs on", (status, out, err), (0, "後１\n後２\n", ""))

        if os.path.exists(log):
            os.remove(log)
        refusing = recorder(tmp, "refusing", log, 1, "Access denied by policy")
        env = make_env(tmp, VELMORA_SESSION_COMMAND=refusing)
        status, out, err = run(tmp, "ウィンドウズを再起動\n「後」を表示\n", env)
        check("session: refusal reported", ("Access denied by policy" in err,
                                            "［1行目　エラー番号999］" in err, out, status),
              (True, True, "後\n", 1))

        if os.path.exists(log):
            os.remove(log)
        env = make_env(tmp, VELMORA_SESSION_COMMAND=ok)
        subprocess.run([velmora, "--setting", "Velmora\\Sec", "False"], env=env, check=True)
        status, out, err = run(tmp, "ウィンドウズを再起動\nウィンドウズを終了\n"
                               "「echo x」を起動して待\n「後」を表示\n", env, "--untrusted")
        check("session: untrusted records nothing", records(log), [])
        check("session: untrusted reports 99",
              [f"［{n}行目　エラー番号99］" in err for n in (1, 2, 3)] + [out],
              [True, True, True, "後\n"])


# ---------------------------------------------------------------- dbus
RECORDER_SERVICE = r"""
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
log = sys.argv[1]


class Manager(dbus.service.Object):
    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="")
    def Logout(self, mode):
        with open(log, "a") as f:
            f.write(f"Logout {int(mode)}\n")


bus = dbus.SessionBus()
name = dbus.service.BusName("org.gnome.SessionManager", bus)
Manager(bus, "/org/gnome/SessionManager")
print("ready", flush=True)
GLib.MainLoop().run()
"""


def dbus_inner():
    """Runs inside dbus-run-session: the session bus is ours alone."""
    with tempfile.TemporaryDirectory() as tmp:
        bin_dir = os.path.join(tmp, "bin")
        os.mkdir(bin_dir)
        tools_log = os.path.join(tmp, "tools.log")
        for name in ("systemctl", "loginctl"):
            recorder(bin_dir, name, tools_log)
        path = bin_dir + os.pathsep + os.environ.get("PATH", "")
        env = make_env(tmp, PATH=path, XDG_SESSION_ID="c42",
                       DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        manager_log = os.path.join(tmp, "manager.log")
        service = os.path.join(tmp, "manager.py")
        with open(service, "w") as f:
            f.write(RECORDER_SERVICE)
        manager = subprocess.Popen([sys.executable, service, manager_log], env=env,
                                   stdout=subprocess.PIPE)
        try:
            check("dbus: recorder ready", manager.stdout.readline(), b"ready\n")
            status, out, err = run(tmp, "ウィンドウズをログオフ\n「後」を表示\n", env)
            check("dbus: log-off through the session manager",
                  (open(manager_log).read() if os.path.exists(manager_log) else "", status, out),
                  ("Logout 1\n", 0, "後\n"))
            check("dbus: no tool asked when the manager answers", records(tools_log), [])
        finally:
            manager.terminate()
            manager.wait()
        # Without a session manager: logind ends this session only.
        status, out, err = run(tmp, "ウィンドウズをログオフ\nウィンドウズを強制終了\n"
                               "ウィンドウズを再起動\nウィンドウズを終了\n", env)
        check("dbus: tools", records(tools_log), [
            ["loginctl", "terminate-session", "c42"], ["loginctl", "terminate-session", "c42"],
            ["systemctl", "reboot"], ["systemctl", "poweroff"]])
        check("dbus: tools answered", (status, err), (0, ""))
        # No session to name: nothing is asked, and the failure is reported.
        if os.path.exists(tools_log):
            os.remove(tools_log)
        env.pop("XDG_SESSION_ID")
        status, out, err = run(tmp, "ウィンドウズを強制終了\n", env)
        check("dbus: no session id", (records(tools_log), "XDG_SESSION_ID" in err,
                                      "エラー番号999" in err), ([], True, True))
    return failures


def dbus_section():
    if not shutil.which("dbus-run-session"):
        failures.append("dbus-run-session is missing: run scripts/setup.sh")
        return
    p = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                        velmora, "--dbus-inner"], capture_output=True, timeout=120)
    if p.returncode != 0:
        failures.append("dbus: " + p.stdout.decode("utf-8", "replace") +
                        p.stderr.decode("utf-8", "replace"))


# ---------------------------------------------------------------- command
def command_section():
    with tempfile.TemporaryDirectory() as tmp:
        with wave.open(os.path.join(tmp, "tone.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(8000)
            w.writeframes(b"\0\0" * 6000)  # 750 ms
        env = make_env(tmp)
        status, out, err = run(tmp, "\n".join([
            "「open tone.wav alias 音」をMCIに命令",
            "「[」＆それ＆「]」を表示",
            "「status 音 length」をＭＣＩに命令",
            "それを表示",
            "「status 音 mode」をMCIに命令",
            "それを表示",
            "「close 音」をMCIに命令",
        ]) + "\n", env)
        check("command: mci", (status, out), (0, "[]\n750\nstopped\n"))
        # 命令 is not guarded; a guarded statement in it asks its own guard.
        subprocess.run([velmora, "--setting", "Velmora\\Sec", "False"], env=env, check=True)
        status, out, err = run(tmp, "「「あ」を表示」をVELに命令\n"
                               "「「x」を「f.txt」へ保存」をVELに命令\n", env, "--untrusted")
        check("command: untrusted", (out, "［2行目　エラー番号99］" in err,
                                     os.path.exists(os.path.join(tmp, "f.txt"))),
              ("あ\n", True, False))


if __name__ == "__main__":
    if sections == ["--dbus-inner"]:
        dbus_inner()
    else:
        for name, fn in (("names", names_section), ("session", session_section),
                         ("dbus", dbus_section), ("command", command_section)):
            if not sections or name in sections:
                fn()
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("passed")
