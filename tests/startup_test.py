#!/usr/bin/env python3
"""Start-up of the real velmora: the command-line modes, our options and the
exit statuses, each case in its own process."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

velmora = sys.argv[1]
failures = []


def run(args, cwd):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=cwd,
               VELMORA_SETTINGS_FILE=os.path.join(cwd, "s.qrf"))
    env.pop("DISPLAY", None)
    p = subprocess.run([velmora] + args, capture_output=True, env=env, cwd=cwd,
                       input=b"", timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


with tempfile.TemporaryDirectory() as tmp:
    def script(name, text):
        path = os.path.join(tmp, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    plain = script("plain.vel", "「動いた」を表示\n")
    spaced = script("with blank/名前 付き.vel", "「空白入り」を表示\n")
    quoted = script('"q.vel', "「引用符つき」を表示\n")

    cases = [
        ("plain path", ["--console", plain], (0, "動いた\n")),
        ("/run mode", ["--console", "/run", plain], (0, "動いた\n")),
        ("/RUN in capitals", ["--console", "/RUN", plain], (0, "動いた\n")),
        ("quoted path with blanks", ["--console", f'"{spaced}"'], (0, "空白入り\n")),
        ("unquoted path with blanks", ["--console", *spaced.split(" ")], (0, "空白入り\n")),
        ("/run keeps quotes", ["--console", "/run", f'"{plain}"'], (2, "")),
        ("quote at one end only", ["--console", os.path.join(tmp, '"q.vel')], (0, "引用符つき\n")),
        ("missing script", ["--console", os.path.join(tmp, "none.vel")], (2, "")),
        ("no script in console mode", ["--console"], (2, "")),
        ("unknown option", ["--bogus", plain], (2, "")),
        ("relative path from the working folder", ["--console", "plain.vel"], (0, "動いた\n")),
    ]
    for name, args, (status, out) in cases:
        code, stdout, stderr = run(args, tmp)
        check(name + " (status)", code, status)
        check(name + " (output)", stdout, out)

    code, out, err = run(["--console", os.path.join(tmp, "none.vel")], tmp)
    check("missing script reports error 201", "none.vel" in err and "エラー番号201" in err, True)
    code, out, err = run(["--help"], tmp)
    check("--help", (code, out.startswith("usage: velmora")), (0, True))
    code, out, err = run(["--version"], tmp)
    check("--version", (code, out.startswith("Velmora 0.952.")), (0, True))
    code, out, err = run(["--console"], tmp)
    check("usage without a script", "usage: velmora" in err, True)
    # A script that reports an error ends with status 1 after running on.
    bad = script("bad.vel", "ほげ\n「続き」を表示\n")
    code, out, err = run(["--console", bad], tmp)
    check("error status", (code, out), (1, "続き\n"))

# Ending the session goes to the replaceable system layer, never to the machine.
with tempfile.TemporaryDirectory() as tmp:
    record = os.path.join(tmp, "asked.txt")
    fake = os.path.join(tmp, "fake-session")
    with open(fake, "w") as f:
        f.write(f"#!/bin/sh\necho \"$1\" >> {record}\n")
    os.chmod(fake, 0o755)
    path = os.path.join(tmp, "s.vel")
    with open(path, "w", encoding="utf-8") as f:
        f.write("ウィンドウズを再起動\nメモ帳を再起動\nウィンドウズをログオフ\n"
                "ウィンドウズを強制終了\nウィンドウズを終了\n「続き」を表示\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"), VELMORA_SESSION_COMMAND=fake)
    p = subprocess.run([velmora, "--console", path], capture_output=True, env=env, cwd=tmp,
                       timeout=60)
    check("session statements (status)", p.returncode, 0)
    check("session statements (output)", p.stdout.decode("utf-8"), "続き\n")
    asked = open(record).read().split() if os.path.exists(record) else []
    check("session requests", asked, ["restart", "logoff", "forced-logoff", "shutdown"])

# Libraries opened or plugins loaded only when a script first uses them: linked,
# each would be loaded and relocated at the start of every script. The dynamic
# loader's own record names every library the process loaded, dlopen included.
# A script that needs one that cannot be opened gets the reason from the
# statement and runs on.
LOADED_ON_USE = ("libcurl", "libfluidsynth", "libgcab", "libmecab", "libarchive",
                 "libQt6Multimedia", "libvelmora_", "libgstreamer", "libgstbase", "libgstapp",
                 "libgobject", "libgmodule", "libsndfile", "libFLAC", "libvorbis", "libopus",
                 "libogg", "libmpg123", "libmp3lame", "libtag", "libcdio",
                 "libQt6Network", "libgssapi_krb5", "libkrb5", "libk5crypto", "libproxy",
                 # the window layer and the window system under it
                 "libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libQt6DBus", "libX11",
                 "libxcb", "libxkbcommon", "libfontconfig", "libfreetype", "libharfbuzz",
                 "libEGL", "libGLX", "libOpenGL", "libpng16", "libdbus-1")
lazy = ["libcurl.so.4", "libfluidsynth.so.3", "libgcab-1.0.so.0", "libmecab.so.2",
        "libarchive.so.13"]
with tempfile.TemporaryDirectory() as tmp:
    empty = os.path.join(tmp, "empty.vel")
    open(empty, "w").close()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"), LD_DEBUG="files",
               LD_DEBUG_OUTPUT=os.path.join(tmp, "ld"))
    env.pop("DISPLAY", None)
    p = subprocess.run([velmora, empty], capture_output=True, env=env, cwd=tmp, timeout=60)
    check("empty script (status)", p.returncode, 0)
    record = "".join(open(os.path.join(tmp, f), errors="replace").read()
                     for f in os.listdir(tmp) if f.startswith("ld."))
    loaded = {os.path.basename(name) for name in re.findall(r"\bfile=(\S+)", record)}
    check("loader record read", any(name.startswith("libQt6Core") for name in loaded), True)
    check("libraries an empty script loads without using them",
          sorted(name for name in loaded if name.startswith(LOADED_ON_USE)), [])

    # Files in their names that are no libraries: the loader finds them first.
    broken = os.path.join(tmp, "broken")
    os.makedirs(os.path.join(tmp, "data"))
    os.makedirs(broken)
    for name in lazy:
        with open(os.path.join(broken, name), "w") as f:
            f.write("not a library\n")
    with open(os.path.join(tmp, "data", "a.txt"), "w") as f:
        f.write("a\n")
    zipfile.ZipFile(os.path.join(tmp, "in.zip"), "w").writestr("a.txt", "a\n")
    env.pop("LD_DEBUG")
    env.pop("LD_DEBUG_OUTPUT")
    env["LD_LIBRARY_PATH"] = broken
    cases = [  # statement, its output, error number, library in the reason, what is not made
        ("ふりがな（「漢字」）を表示", "\n", 27, "libmecab.so.2", None),
        ("「data」を「out.zip」へ圧縮", "", 207, "libarchive.so.13", "out.zip"),
        ("「in.zip」を「out」へ解凍", "", 208, "libarchive.so.13", "out"),
        ("「data」を「out.cab」へ圧縮", "", 207, "libgcab-1.0.so.0", "out.cab"),
    ]
    for statement, output, number, library, absent in cases:
        path = os.path.join(tmp, "s.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write(statement + "\n「続き」を表示\n")
        p = subprocess.run([velmora, "--console", path], capture_output=True, env=env, cwd=tmp,
                           timeout=60)
        err = p.stderr.decode("utf-8", "replace")
        check(f"{statement} without {library}",
              (p.returncode, p.stdout.decode("utf-8"), f"エラー番号{number}］" in err,
               broken + "/" + library in err),
              (1, output + "続き\n", True, True))
        if absent:
            check(f"{statement} without {library}: nothing written",
                  os.path.exists(os.path.join(tmp, absent)), False)

# Lines typed on standard input: a CR LF line end is no part of the answer, a
# last line without its end is still a line, and the end of input answers
# nothing.
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "ask.vel")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(f"「［入力（「{k}」）］／」を表示\n" for k in "一二三"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    for given, want in [(b"\xe8\xb5\xa4\r\nblue \r\n", "赤／\nblue ／\n／\n"),
                        (b"one\n\ntwo", "one／\n／\ntwo／\n"),
                        (b"", "／\n／\n／\n")]:
        p = subprocess.run([velmora, "--console", path], input=given, capture_output=True,
                           env=env, cwd=tmp, timeout=60)
        check(f"input lines {given!r}", (p.returncode, p.stdout.decode("utf-8")), (0, want))

# A console script gets the window layer when it first needs it, in the middle
# of its run: what ran before stays (variables, declared words), the first
# phrase that names a window reaches it, and a layer that cannot be loaded is
# reported by the statement that needed it, the script running on.
with tempfile.TemporaryDirectory() as tmp:
    def loads_window_layer(lines, want_out, want_status=0, exe=velmora):
        path = os.path.join(tmp, "w.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
                   VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"), LD_DEBUG="files",
                   LD_DEBUG_OUTPUT=os.path.join(tmp, "ld"))
        env.pop("DISPLAY", None)
        for f in os.listdir(tmp):
            if f.startswith("ld."):
                os.remove(os.path.join(tmp, f))
        p = subprocess.run([exe, "--console", path], capture_output=True, env=env, cwd=tmp,
                           timeout=60)
        record = "".join(open(os.path.join(tmp, f), errors="replace").read()
                         for f in os.listdir(tmp) if f.startswith("ld."))
        name = lines[-1]
        check(f"{name} (status, output)", (p.returncode, p.stdout.decode("utf-8")),
              (want_status, want_out))
        return "libvelmora_window.so" in record, p.stderr.decode("utf-8", "replace")

    cases = [  # lines, output, whether the window layer loads
        (["ｘは、5", "「［ｘ］」を表示"], "5\n", False),
        (["ｘは、5", "ボタン１を作る", "ボタン１の名前は、「OK」", "「［ｘ］［ボタン１の名前］」を表示"],
         "5OK\n", True),
        # A word declared before the layer came keeps its meaning after it.
        (["「表示」を見せろとして宣言", "「前」を見せろ", "ボタン１を作る", "「後」を見せろ"],
         "前\n後\n", True),
        # A word declared to mean one of the layer's statements.
        (["「作る」を作成しろとして宣言", "ボタン１を作成しろ", "ボタン１の名前は、「可」",
          "「［ボタン１の名前］」を表示"], "可\n", True),
        # A window's property as the first thing the script does.
        (["ウィンドウ１の名前は、「窓」", "「［ウィンドウ１の名前］」を表示"], "窓\n", True),
        # A function of the layer inside an expression.
        (["ｙは、画面の幅", "もし　ｙ＞0　なら「広い」を表示"], "広い\n", True),
    ]
    for lines, out, loads in cases:
        loaded, err = loads_window_layer(lines, out)
        check(f"{lines[-1]}: window layer loaded", loaded, loads)
        check(f"{lines[-1]}: no report", err, "")

    # A window layer that is no library: the statement that needed it says why,
    # and the run ends there rather than go on without its windows.
    shutil.copy(velmora, os.path.join(tmp, "velmora"))
    with open(os.path.join(tmp, "libvelmora_window.so"), "w") as f:
        f.write("not a library\n")
    loaded, err = loads_window_layer(["「前」を表示", "ボタン１を作る", "「続き」を表示"], "前\n", 1,
                                     exe=os.path.join(tmp, "velmora"))
    check("broken window layer reported", "ウィンドウの部品を読み込めません" in err and
          "libvelmora_window.so" in err, True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("start-up: all cases passed")
