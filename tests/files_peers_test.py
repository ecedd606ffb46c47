#!/usr/bin/env python3
"""Files, folders and the desktop, checked with other programs: iconv, nkf and
Python's codecs read what we write and write what we read; Python's csv both
ways; the freedesktop trash; xdg-mime, desktop-file-validate and xdg-open for
associations; touch for dates. Also the safety of saves (a size limit, a FIFO,
a hard link) and the security switch (--untrusted, --setting)."""
import csv
import io
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import time

velmora = os.path.abspath(sys.argv[1])
failures = []
skipped = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


class Sandbox:
    """A temporary home for one group of cases: HOME, XDG folders, TMPDIR."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-files-")
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.dir,
                        VELMORA_SETTINGS_FILE=self.path("settings.qrf"))
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("TMPDIR", "tmp")):
            self.env[name] = self.path(sub)
            os.makedirs(self.env[name], exist_ok=True)
        for name in ("VELMORA_CODEPAGE", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                     "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            self.env.pop(name, None)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run(self, script, stdin="", args=(), limit=None):
        with open(self.path("s.vel"), "w", encoding="utf-8") as f:
            f.write(script)
        preexec = None
        if limit:
            preexec = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        p = subprocess.run([velmora, "--console", *args, "s.vel"], cwd=self.dir, env=self.env,
                           input=stdin.encode(), capture_output=True, timeout=60,
                           preexec_fn=preexec)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def tool(args, data=None):
    return subprocess.run(args, input=data, capture_output=True, timeout=30).stdout


# ---------------------------------------------------------------- encodings
TEXT = "漢字とかな、ｶﾀｶﾅ①\r\nabc"
STANDARD = "漢字とかな\r\nabc"  # inside every peer's table
sb = Sandbox()
code, out, err = sb.run(f"""文は、「漢字とかな、ｶﾀｶﾅ①」＆改行＆「abc」
文を「sjis.txt」へ保存
文を「euc.txt」へＥＵＣで保存
文を「jis.txt」へＪＩＳで保存
「漢字とかな」＆改行＆「abc」を「euc2.txt」へEUCで保存
「漢字とかな」＆改行＆「abc」を「jis2.txt」へJISで保存
「𠮷と😀」を「utf8.txt」へ保存
「波〜線—」を「oneway.txt」へ保存
「全角～」を「fullwidth.txt」へ保存
""")
check("encodings: status", (code, err), (0, ""))
sjis, euc, jis = sb.read("sjis.txt"), sb.read("euc.txt"), sb.read("jis.txt")
check("CP932: Python", sjis.decode("cp932"), TEXT)
check("CP932: iconv", tool(["iconv", "-f", "CP932", "-t", "UTF-8"], sjis).decode(), TEXT)
check("CP932: nkf --guess", tool(["nkf", "--guess"], sjis).decode().split()[0] in
      ("Shift_JIS", "CP932"), True)
check("EUC: no carriage returns", b"\r" in euc, False)
check("EUC: nkf (NEC row 13)", tool(["nkf", "-w", "--ic=CP51932"], euc).decode(),
      TEXT.replace("\r\n", "\n"))
check("EUC: Python", sb.read("euc2.txt").decode("euc_jp"), STANDARD.replace("\r\n", "\n"))
check("EUC: iconv", tool(["iconv", "-f", "EUC-JP", "-t", "UTF-8"], sb.read("euc2.txt")).decode(),
      STANDARD.replace("\r\n", "\n"))
check("EUC: nkf --guess", tool(["nkf", "--guess"], sb.read("euc2.txt")).decode().split()[0],
      "EUC-JP")
check("JIS: opens with ESC ( B only when it starts single-byte", jis[:3], b"\x1b$B")
check("JIS: nkf, half-width made full-width", tool(["nkf", "-w", "--ic=CP50221"], jis).decode(),
      TEXT.replace("ｶﾀｶﾅ", "カタカナ"))
check("JIS: Python", sb.read("jis2.txt").decode("iso2022_jp"), STANDARD)
check("JIS: iconv", tool(["iconv", "-f", "ISO-2022-JP", "-t", "UTF-8"],
                         sb.read("jis2.txt")).decode(), STANDARD)
check("JIS: nkf --guess", tool(["nkf", "--guess"], sb.read("jis2.txt")).decode().split()[0],
      "ISO-2022-JP")
check("UTF-8 for what CP932 lacks", sb.read("utf8.txt"), "𠮷と😀".encode("utf-8"))
# CP932 writes 〜 (U+301C) and — (U+2014) as the bytes of ～ and ―: a new file
# holding them is UTF-8, so they come back as they were.
check("UTF-8 for what CP932 takes one way", sb.read("oneway.txt"), "波〜線—".encode("utf-8"))
check("CP932 for its own ～", sb.read("fullwidth.txt"), "全角～".encode("cp932"))

# What peers write, we read.
sb.write("p_sjis.txt", "漢字①\nかな".encode("cp932"))
sb.write("p_utf8.txt", "𠮷野家\nかな".encode("utf-8"))
sb.write("p_euc.txt", tool(["iconv", "-f", "UTF-8", "-t", "EUC-JP"], "漢字\r\nかな\nｶﾅ".encode()))
sb.write("p_jis.txt", tool(["nkf", "-j", "--ic=UTF-8"], "漢字abc\nｶﾅ".encode()) + b"\x1b(I6E\x1b(B")
sb.write("p_bad.txt", b"\xb4\xc1\xff\x8e\xb6\n\xb4")
code, out, err = sb.run("""A1は、開け（「p_sjis.txt」）
A1を表示
A2は、開け（「p_utf8.txt」）
A2を表示
A3は、ＥＵＣで開け（「p_euc.txt」）
A3を表示
A4は、ＪＩＳで開け（「p_jis.txt」）
A4を表示
A5は、ＥＵＣで開け（「p_bad.txt」）
A5を表示
""")
check("reading peers' files", out.split("\n"),
      ["漢字①", "かな", "𠮷野家", "かな", "漢字", "かな", "ｶﾅ", "漢字abc", "カナｶﾅ", "漢\ufffdｶ", "\ufffd", ""])
check("reading peers' files: status", code, 0)
sb.close()

# ---------------------------------------------------------------- CSV both ways
sb = Sandbox()
rows = [["say \"hi\"", "a,b", "1.5", ""], ["名前", "x"]]
with open(sb.path("in.csv"), "w", encoding="cp932", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
code, out, err = sb.run("""表は、開け（「in.csv」）
表（1、1）を表示
表（1、2）を表示
表（2、1）を表示
表を「out.csv」へ保存
""")
check("CSV read by us", out.split("\n")[:3], ["say \"hi\"", "a,b", "名前"])
check("CSV round trip through Python's csv",
      list(csv.reader(io.StringIO(sb.read("out.csv").decode("cp932"), newline=""))), rows)
sb.close()

# ---------------------------------------------------------------- trash, dates
sb = Sandbox()
sb.write("gone.txt", b"x")
subprocess.run(["touch", "-d", "2001-02-03 04:05:06", sb.path("gone.txt")], check=True)
code, out, err = sb.run("""ファイル更新日（「gone.txt」）を表示
「gone.txt」を削除
""")
check("modification date from touch -d", out.split("\n")[0], "2001/02/03 4:05:06")
trash = os.path.join(sb.env["XDG_DATA_HOME"], "Trash")
check("trash: file kept", os.path.exists(os.path.join(trash, "files", "gone.txt")), True)
info = os.path.join(trash, "info", "gone.txt.trashinfo")
check("trash: info names the old place",
      os.path.exists(info) and f"Path={sb.path('gone.txt')}" in open(info).read(), True)
check("trash: gone from its place", os.path.exists(sb.path("gone.txt")), False)
sb.close()

# ---------------------------------------------------------------- associations
sb = Sandbox()


def recorder(path, out):
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{out}'\n")
    os.chmod(path, 0o755)


def wait_for(path):
    deadline = time.time() + 20
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.05)
    return open(path).read() if os.path.exists(path) else None


os.mkdir(sb.path("with space"))
recorder(sb.path("rec.sh"), sb.path("opened.txt"))
recorder(sb.path("with space", "rec $1.sh"), sb.path("launched.txt"))
sb.write("doc.vxt", b"data")
# xdg-open consults associations only where there is a display; the run itself
# stays in console mode on the offscreen platform.
sb.env["WAYLAND_DISPLAY"] = "velmora-test-no-display"
code, out, err = sb.run(f"""「vxt」を「{sb.path('rec.sh')} "%1"」に「ベルモラ文書」として関連付け
「.vxq」を「"{sb.path('with space', 'rec $1.sh')}" "%1"」に「引用の試験」として関連付け
「doc.vxt」を開け
""")
check("association: status", (code, err), (0, ""))
apps = os.path.join(sb.env["XDG_DATA_HOME"], "applications")
for ext in ("vxt", "vxq"):
    entry = os.path.join(apps, f"velmora-{ext}.desktop")
    val = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    check(f"desktop-file-validate {ext}", (val.returncode, val.stdout.strip()), (0, ""))
    q = subprocess.run(["xdg-mime", "query", "default", f"application/x-velmora-{ext}"],
                       capture_output=True, text=True, env=sb.env)
    check(f"xdg-mime query default {ext}", q.stdout.strip(), f"velmora-{ext}.desktop")
q = subprocess.run(["xdg-mime", "query", "filetype", sb.path("doc.vxt")],
                   capture_output=True, text=True, env=sb.env)
check("xdg-mime query filetype", q.stdout.strip(), "application/x-velmora-vxt")
check("xdg-open ran the associated command", wait_for(sb.path("opened.txt")),
      sb.path("doc.vxt") + "\n")
# A program whose path needs quoting, started by GLib's own reader of entries.
subprocess.run(["gio", "launch", os.path.join(apps, "velmora-vxq.desktop"), sb.path("a b.vxq")],
               env=sb.env, capture_output=True, timeout=20)
check("quoted Exec line", wait_for(sb.path("launched.txt")), sb.path("a b.vxq") + "\n")
# An address goes to xdg-open as it is; a missing file is reported.
os.remove(sb.path("opened.txt"))
subprocess.run(["xdg-mime", "default", "velmora-vxt.desktop", "x-scheme-handler/velmoratest"],
               env=sb.env, check=True)
code, out, err = sb.run("「velmoratest://host/a?b=c」を開け\n「-missing.vxt」を開け\n")
check("address opened", wait_for(sb.path("opened.txt")), "velmoratest://host/a?b=c\n")
check("missing file: 201", "-missing.vxtが見つかりません。" in err and "エラー番号201" in err, True)
code, out, err = sb.run("「vxt」の関連付けを削除\n")
check("association removed", (code, os.path.exists(os.path.join(apps, "velmora-vxt.desktop"))),
      (0, False))
q = subprocess.run(["xdg-mime", "query", "default", "application/x-velmora-vxt"],
                   capture_output=True, text=True, env=sb.env)
check("association: default gone", q.stdout.strip(), "")
sb.close()

# ---------------------------------------------------------------- safe saves
sb = Sandbox()
sb.write("keep.txt", b"old contents")
os.chmod(sb.path("keep.txt"), 0o640)
sb.write("keep2.txt", b"old")
code, out, err = sb.run("""「あ」を「keep.txt」へ保存
長文は、「abcdefgh」
１４回繰り返す
長文は、長文＆長文
繰り返し終わり
長文を「big.txt」へ保存
長文を「keep2.txt」へ保存
長文を「keep2.txt」へ追加保存
""", limit=1 << 16)
check("beyond the size limit: old file kept", sb.read("keep2.txt"), b"old")
check("mode kept on save", stat.S_IMODE(os.stat(sb.path("keep.txt")).st_mode), 0o640)
check("beyond the size limit: 203", err.count("エラー番号203"), 3)
check("beyond the size limit: EFBIG reported", os.strerror(27) in err, True)
check("beyond the size limit: no partial file", os.path.exists(sb.path("big.txt")), False)
check("no stray temporary files", sorted(n for n in os.listdir(sb.dir) if n.startswith(".")), [])
# The settings store keeps its old file too.
sb.write("settings.qrf", b"x" * 60000 + b"\r\n")
p = subprocess.run([velmora, "--setting", "Big", "y" * 10000], env=sb.env, capture_output=True,
                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536)))
check("settings beyond the limit: failure", p.returncode, 1)
check("settings beyond the limit: old file", sb.read("settings.qrf"), b"x" * 60000 + b"\r\n")
os.remove(sb.path("settings.qrf"))
# A FIFO is written in place or refused, never replaced; a hard link likewise.
os.mkfifo(sb.path("fifo"))
sb.write("linked.txt", b"shared")
os.link(sb.path("linked.txt"), sb.path("other-name.txt"))
code, out, err = sb.run("""「x」を「fifo」へ保存
「x」を「linked.txt」へ保存
「x」を「fifo」へ追加保存
""")
check("FIFO still a FIFO", stat.S_ISFIFO(os.lstat(sb.path("fifo")).st_mode), True)
check("FIFO without reader: 203 for saving and adding", err.count("fifo"), 2)
check("hard link not replaced", (sb.read("linked.txt"), os.stat(sb.path("linked.txt")).st_nlink),
      (b"shared", 2))
check("hard link: 203", err.count("エラー番号203"), 3)
# A device node is written in place, never replaced by a regular file.
if os.geteuid() == 0:
    os.mknod(sb.path("null"), stat.S_IFCHR | 0o666, os.makedev(1, 3))
    code, out, err = sb.run("「x」を「null」へ保存\n")
    check("device node still a device", stat.S_ISCHR(os.lstat(sb.path("null")).st_mode), True)
else:
    print("skipped: saving onto a device node (making one needs root)")
sb.close()

# ---------------------------------------------------------------- copies keep facts
sb = Sandbox()
os.makedirs(sb.path("tree", "sub"))
sb.write("tree/sub/run.sh", b"#!/bin/sh\n")
os.chmod(sb.path("tree", "sub", "run.sh"), 0o750)
os.utime(sb.path("tree", "sub", "run.sh"), (1000000000, 1000000000))
os.symlink("sub/run.sh", sb.path("tree", "link"))
os.symlink("..", sb.path("tree", "sub", "up"))  # a loop a copy must not follow
sb.write("ro.txt", b"read-only")
os.chmod(sb.path("ro.txt"), 0o444)
sb.write("new.txt", b"new")
code, out, err = sb.run("""「tree」を「copy」へコピー
「new.txt」を「ro.txt」へすぐコピー
「new.txt」を「ro.txt」へすぐ移動
""")
st = os.stat(sb.path("copy", "sub", "run.sh"))
check("copy keeps the mode", stat.S_IMODE(st.st_mode), 0o750)
check("copy keeps the time", int(st.st_mtime), 1000000000)
check("copy keeps links as links", (os.path.islink(sb.path("copy", "link")),
                                    os.readlink(sb.path("copy", "link"))), (True, "sub/run.sh"))
check("copy does not follow a link loop", os.readlink(sb.path("copy", "sub", "up")), "..")
check("read-only target kept", (sb.read("ro.txt"), os.path.exists(sb.path("new.txt"))),
      (b"read-only", True))
check("read-only target reported", err.count("できませんでした。"), 2)
sb.close()

# ---------------------------------------------------------------- already running
sb = Sandbox()
with open(sb.path("s.vel"), "w", encoding="utf-8") as f:
    f.write("起動中を表示\nAは、入力（「待つ」）\n")
first = subprocess.Popen([velmora, "--console", "s.vel"], cwd=sb.dir, env=sb.env,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
check("first instance: not running yet", first.stdout.readline().decode().strip(), "0")
second = subprocess.run([velmora, "--console", sb.path("s.vel")], cwd=sb.path("home"),
                        env=sb.env, input=b"\n", capture_output=True, timeout=30)
check("second instance sees the first", second.stdout.decode().split("\n")[0], "1")
first.communicate(b"\n", timeout=30)
sb.close()

# ---------------------------------------------------------------- security
# Each guarded statement, written for the file {f} that is its own, and how to
# see that it ran.
GUARDED = [
    ("「a」を「{f}.new」へ保存", lambda sb, f: os.path.exists(sb.path(f + ".new"))),
    ("「a」を「{f}」へ追加保存", lambda sb, f: sb.read(f) != b"t"),
    ("「{f}」を「{f}.c」へコピー", lambda sb, f: os.path.exists(sb.path(f + ".c"))),
    ("「{f}」を「{f}.m」へ移動", lambda sb, f: not os.path.exists(sb.path(f))),
    ("「{f}」を「{f}.r」に変更", lambda sb, f: not os.path.exists(sb.path(f))),
    ("「{f}」をすぐに削除", lambda sb, f: not os.path.exists(sb.path(f))),
    ("フォルダ 「{f}.d」を削除", lambda sb, f: not os.path.exists(sb.path(f + ".d"))),
    ("「{f}」を読み取り専用ファイルにファイル属性変更",
     lambda sb, f: not os.stat(sb.path(f)).st_mode & 0o200),
    ("「vx」を「x %1」に「x」として関連付け",
     lambda sb, f: os.path.exists(os.path.join(sb.env["XDG_DATA_HOME"], "applications",
                                               "velmora-vx.desktop"))),
    ("Aは、「」＆スタートアップフォルダ\nAを表示", lambda sb, f: "autostart" in sb.last_out),
    ("「{f}」を開け", None),  # what xdg-open does here is not ours to watch
]


def security_case(setting, answer, want_run, want_99):
    """All guarded statements in one untrusted run under one setting."""
    sb = Sandbox()
    if setting is not None:
        subprocess.run([velmora, "--setting", "Velmora\\Sec", setting], env=sb.env, check=True)
    script, lines = "", []
    for i, (statement, _) in enumerate(GUARDED):
        sb.write(f"t{i}", b"t")
        os.mkdir(sb.path(f"t{i}.d"))
        lines.append(script.count("\n") + 1)
        script += statement.replace("{f}", f"t{i}") + "\n"
    code, out, err = sb.run(script, stdin=(answer + "\n") * len(GUARDED) if answer else "",
                            args=["--untrusted"])
    sb.last_out = out
    for i, (statement, changed) in enumerate(GUARDED):
        name = f"security {setting!r} {answer!r}: {statement}"
        if changed:
            check(name + " ran", bool(changed(sb, f"t{i}")), want_run)
        check(name + " error 99", f"［{lines[i]}行目　エラー番号99］" in err, want_99)
    if setting == "ask":
        check(f"security ask {answer!r}: asked each time", out.count("この命令を実行しますか？"),
              len(GUARDED))
    sb.close()


security_case("False", "", False, True)
security_case("True", "", True, False)
security_case(None, "", True, False)
security_case("ask", "はい", True, False)
security_case("ask", "いいえ", False, False)
security_case("ask", "", False, False)

# A trusted run ignores the setting; --setting reads, replaces and deletes.
sb = Sandbox()
subprocess.run([velmora, "--setting", "Velmora\\Sec", "False"], env=sb.env, check=True)
code, out, err = sb.run("「a」を「n.txt」へ保存\n")
check("trusted run ignores the setting", os.path.exists(sb.path("n.txt")), True)
get = lambda: subprocess.run([velmora, "--setting", "Velmora\\Sec"], env=sb.env,
                             capture_output=True, text=True).stdout
check("--setting reads", get(), "False\n")
subprocess.run([velmora, "--setting", "Velmora\\Sec", "{{{Del}}}"], env=sb.env, check=True)
check("--setting deletes", get(), "")
check("--setting: scrambled file", b"Sec" in sb.read("settings.qrf"), False)
help_text = subprocess.run([velmora, "--help"], capture_output=True, text=True).stdout
check("--help names both options", "--untrusted" in help_text and "--setting" in help_text, True)
sb.close()

for s in skipped:
    print("skipped:", s)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("files_peers: all cases passed")
