#!/usr/bin/env python3
"""The desktop install and the Debian package, checked with the tools that
read them: an install into a private prefix runs an installed example with the
installed run time; desktop-file-validate, update-mime-database and man accept
the desktop entry, MIME package and manual page; cpack makes a .deb whose
control data and contents dpkg-deb shows, that lintian accepts without error,
and whose unpacked run time runs a script.

usage: install_test.py BUILD_DIR
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import wave

build = os.path.abspath(sys.argv[1])
failures = []
notes = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}".rstrip(": "))


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=300, **kw)


def script_env(tmp):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tmp,
               VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"))
    env.pop("DISPLAY", None)
    return env


def runs_example(velmora, share, tmp, name):
    p = run([velmora, "--console", os.path.join(share, "velmora", "examples", "hello.vel")],
            env=script_env(tmp), cwd=tmp, stdin=subprocess.DEVNULL)
    check(f"{name}: installed example runs", p.returncode == 0 and "こんにちは" in p.stdout.decode(),
          f"status {p.returncode}, {p.stdout.decode()!r} {p.stderr.decode()!r}")


def plays_sound(velmora, tmp, name):
    """The installed run time finds its audio plugin: a played tone reaches the
    capture file."""
    tone = os.path.join(tmp, "tone.wav")
    if not os.path.exists(tone):
        with wave.open(tone, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(8000)
            w.writeframes(b"\x00\x40\x00\xc0" * 1000)
    captures = os.path.join(tmp, f"captures-{name}")
    script = os.path.join(tmp, "sound.vel")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"「{tone}」を再生\n０．１を待て\n")
    env = dict(script_env(tmp), VELMORA_AUDIO="file:" + captures)
    p = run([velmora, "--console", script], env=env, cwd=tmp, stdin=subprocess.DEVNULL)
    files = sorted(os.listdir(captures)) if os.path.isdir(captures) else []
    check(f"{name}: installed run time plays a sound", p.returncode == 0 and files == ["1-wave.wav"],
          f"status {p.returncode}, captures {files}, {p.stderr.decode()!r}")


def configured_plugin_dir():
    """The plugin folder the build was configured to install to, which the run
    time also searches."""
    cache = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.partition("=")
            if sep and not line.startswith(("#", "//")):
                cache[key.split(":")[0]] = value.strip()
    return os.path.join(cache.get("CMAKE_INSTALL_PREFIX", "/usr/local"),
                        cache.get("CMAKE_INSTALL_LIBDIR", "lib"), "velmora")


def shows_page(velmora, tmp, name):
    """The installed run time finds its text page engine plugin: a browser
    shows a local page and announces its title. Returns the script's output."""
    page = os.path.join(tmp, "page.htm")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<html><head><title>手元のページ</title></head><body>本文</body></html>\n")
    script = os.path.join(tmp, "browser.vel")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"ウィンドウを作る\nブラウザ１を作る\nブラウザ１のアドレスは、「{page}」\n待機\n"
                "手順は　ブラウザ１のダウンロード完了\n　「題：」＆ブラウザ１のタイトルを表示\n"
                "　終了\n終わり\n")
    p = run([velmora, "--console", script], env=script_env(tmp), cwd=tmp, stdin=subprocess.DEVNULL)
    if name:
        check(f"{name}: installed run time shows a page",
              p.returncode == 0 and "題：手元のページ" in p.stdout.decode(),
              f"status {p.returncode}, {p.stdout.decode()!r} {p.stderr.decode()!r}")
    return p


with tempfile.TemporaryDirectory() as tmp:
    prefix = os.path.join(tmp, "prefix")
    p = run(["cmake", "--install", build, "--prefix", prefix])
    check("cmake --install", p.returncode == 0, p.stderr.decode())
    share = os.path.join(prefix, "share")
    runs_example(os.path.join(prefix, "bin", "velmora"), share, tmp, "install")
    plays_sound(os.path.join(prefix, "bin", "velmora"), tmp, "install")
    shows_page(os.path.join(prefix, "bin", "velmora"), tmp, "install")

    # The run time alone, without its plugins beside it: a script that makes a
    # window says why it cannot and ends instead of waiting for events.
    lonely = os.path.join(tmp, "lonely", "bin")
    os.makedirs(lonely)
    shutil.copy(os.path.join(prefix, "bin", "velmora"), lonely)
    p = shows_page(os.path.join(lonely, "velmora"), tmp, "")
    if not os.path.exists(configured_plugin_dir()):
        check("without the window layer the script ends with the reason",
              p.returncode == 1 and "ウィンドウの部品を読み込めません。" in p.stderr.decode()
              and "libvelmora_window.so is not installed" in p.stderr.decode(),
              f"status {p.returncode}, {p.stdout.decode()!r} {p.stderr.decode()!r}")
    # With the window layer but not the page engine: a browser still comes
    # up, shows why it cannot show pages, and the script goes on.
    plugin_dir = os.path.dirname(glob.glob(os.path.join(prefix, "**", "libvelmora_window.so"),
                                           recursive=True)[0])
    shutil.copy(os.path.join(plugin_dir, "libvelmora_window.so"), lonely)
    p = shows_page(os.path.join(lonely, "velmora"), tmp, "")
    if os.path.exists(configured_plugin_dir()):
        notes.append("a velmora plugin folder is installed on this machine: missing plugin not checked")
    else:
        check("without the plugin the browser says why",
              p.returncode == 0 and "題：ページを表示できません: libvelmora_browsertext.so is not "
              "installed" in p.stdout.decode() and "libvelmora_browsertext.so" in p.stderr.decode(),
              f"status {p.returncode}, {p.stdout.decode()!r} {p.stderr.decode()!r}")

    expected = [
        "bin/velmora", "share/applications/velmora.desktop", "share/mime/packages/velmora.xml",
        "share/icons/hicolor/scalable/apps/velmora.svg", "share/icons/hicolor/48x48/apps/velmora.png",
        "share/man/man1/velmora.1.gz", "share/org.kde.syntax-highlighting/syntax/velmora.xml",
        "share/velmora/editors/velmora.tmLanguage.json", "share/velmora/examples/hello.vel",
    ]
    for rel in expected:
        check(f"installed {rel}", os.path.exists(os.path.join(prefix, rel)))

    desktop = os.path.join(share, "applications", "velmora.desktop")
    if shutil.which("desktop-file-validate"):
        p = run(["desktop-file-validate", desktop])
        check("desktop-file-validate", p.returncode == 0 and not p.stdout.strip(),
              p.stdout.decode() + p.stderr.decode())
    else:
        notes.append("desktop-file-validate missing (desktop-file-utils): entry not validated")

    # The MIME package is read by the real database builder: *.vel must become
    # text/x-velmora, a kind of text/plain.
    mime = os.path.join(tmp, "mime")
    os.makedirs(os.path.join(mime, "packages"))
    shutil.copy(os.path.join(share, "mime", "packages", "velmora.xml"), os.path.join(mime, "packages"))
    p = run(["xmllint", "--noout", os.path.join(mime, "packages", "velmora.xml")])
    check("xmllint on the MIME package", p.returncode == 0, p.stderr.decode())
    p = run(["update-mime-database", "-V", mime])
    check("update-mime-database", p.returncode == 0 and b"rror" not in p.stderr, p.stderr.decode())
    globs = open(os.path.join(mime, "globs2"), encoding="utf-8").read() if os.path.exists(
        os.path.join(mime, "globs2")) else ""
    check("glob *.vel registered", "text/x-velmora:*.vel" in globs, globs)
    subclasses = open(os.path.join(mime, "subclasses")).read() if os.path.exists(
        os.path.join(mime, "subclasses")) else ""
    check("text/x-velmora is text", "text/x-velmora text/plain" in subclasses, subclasses)

    # The desktop's own lookup: with the installed entry indexed as the
    # package's trigger does, xdg-mime names velmora.desktop for scripts.
    if shutil.which("xdg-mime") and shutil.which("update-desktop-database"):
        run(["update-desktop-database", os.path.join(share, "applications")])
        empty = os.path.join(tmp, "empty")
        os.makedirs(empty)
        xenv = dict(os.environ, XDG_DATA_DIRS=share, XDG_DATA_HOME=empty, XDG_CONFIG_HOME=empty,
                    XDG_CONFIG_DIRS=empty)
        xenv.pop("XDG_CURRENT_DESKTOP", None)
        p = run(["xdg-mime", "query", "default", "text/x-velmora"], env=xenv)
        check("xdg-mime default for text/x-velmora", p.stdout.decode().strip() == "velmora.desktop",
              p.stdout.decode() + p.stderr.decode())
    else:
        notes.append("xdg-mime or update-desktop-database missing: association not checked")

    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    p = run(["man", "--warnings", "-l", os.path.join(share, "man", "man1", "velmora.1.gz")], env=env)
    check("man renders the page", p.returncode == 0 and b"VELMORA" in p.stdout, p.stderr.decode())
    check("man gives no warnings", not p.stderr.strip(), p.stderr.decode())

    # The Debian package.
    out = os.path.join(tmp, "package")
    p = run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")])
    check("cpack -G DEB", p.returncode == 0, p.stdout.decode()[-2000:] + p.stderr.decode())
    debs = [f for f in os.listdir(out) if f.endswith(".deb")] if os.path.isdir(out) else []
    check("one velmora_<version>_amd64.deb", len(debs) == 1 and debs[0].startswith("velmora_")
          and debs[0].endswith("_amd64.deb"), str(debs))
    if debs:
        deb = os.path.join(out, debs[0])
        info = run(["dpkg-deb", "-I", deb]).stdout.decode()
        for dep in ("libqt6widgets6", "libmecab2", "libarchive13", "fonts-ipafont-gothic",
                    "mecab-ipadic-utf8", "xdg-utils", "libgstreamer1.0-0", "libtag1v5",
                    "libsndfile1", "libcdio19", "libqt6network6"):
            check(f"package depends on {dep}", dep in info, info)
        contents = run(["dpkg-deb", "-c", deb]).stdout.decode()
        for rel in expected + ["share/doc/velmora/copyright"]:
            check(f"package holds {rel}", "./usr/" + rel in contents)
        if shutil.which("lintian"):
            p = run(["lintian", "--no-tag-display-limit", deb])
            lines = p.stdout.decode().splitlines()
            errors = [l for l in lines if l.startswith("E:")]
            check("lintian reports no error", not errors, "\n".join(errors))
            notes += [l for l in lines if l.startswith("W:")]
        else:
            notes.append("lintian missing: package not checked by it")
        unpacked = os.path.join(tmp, "unpacked")
        p = run(["dpkg-deb", "-x", deb, unpacked])
        check("dpkg-deb -x", p.returncode == 0, p.stderr.decode())
        runs_example(os.path.join(unpacked, "usr", "bin", "velmora"),
                     os.path.join(unpacked, "usr", "share"), tmp, "package")
        plays_sound(os.path.join(unpacked, "usr", "bin", "velmora"), tmp, "package")
        shows_page(os.path.join(unpacked, "usr", "bin", "velmora"), tmp, "package")

for n in notes:
    print("note:", n)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("install and package checks passed")
