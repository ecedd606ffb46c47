#!/usr/bin/env python3
"""Archives checked with other programs: Info-ZIP's unzip and bsdtar read our
ZIPs, zip makes archives we extract; lhasa and bsdtar read our LZH archives
and an LZH made by another archiver is extracted; cabextract reads our CABs; hostile archives made with Python's
zipfile ("../" names, a link leading outside) are refused entry by entry;
updating keeps the other entries; the unsupported formats are reported."""
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

velmora = os.path.abspath(sys.argv[1])
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


def tool(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


folder = tempfile.mkdtemp(prefix="velmora-archives-")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder, HOME=folder,
           TMPDIR=folder, VELMORA_SETTINGS_FILE=os.path.join(folder, "s.qrf"))
env.pop("DISPLAY", None)
env.pop("WAYLAND_DISPLAY", None)


def run(script, stdin="", args=()):
    with open(os.path.join(folder, "s.vel"), "w", encoding="utf-8") as f:
        f.write(script)
    p = subprocess.run([velmora, "--console", *args, "s.vel"], cwd=folder, env=env,
                       input=stdin.encode(), capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def same_tree(a, b):
    return os.path.isdir(path(a)) and tool(["diff", "-r", a, b], folder).returncode == 0


def path(*parts):
    return os.path.join(folder, *parts)


try:
    os.makedirs(path("data", "sub"))
    with open(path("data", "a.txt"), "w") as f:
        f.write("hello\n")
    with open(path("data", "名前.txt"), "w") as f:
        f.write("漢字\n")
    with open(path("data", "sub", "b.bin"), "wb") as f:
        f.write(bytes(range(256)) * 100)
    os.symlink("a.txt", path("data", "link"))

    code, out, err = run(f"""「data」を「ours.zip」へ圧縮
「{path('data')}/*.txt」を「abs.zip」へ圧縮
「*.txt、sub」を「base.zip」へ「data」から圧縮
""")
    check("compress: status", (code, err), (0, ""))
    check("unzip -t", tool(["unzip", "-t", "ours.zip"], folder).returncode, 0)
    check("unzip -Z1", sorted(tool(["unzip", "-Z1", "ours.zip"], folder).stdout.split()),
          ["data/", "data/a.txt", "data/link", "data/sub/", "data/sub/b.bin", "data/名前.txt"])
    check("unzip -p", tool(["unzip", "-p", "ours.zip", "data/名前.txt"], folder).stdout, "漢字\n")
    check("bsdtar lists", sorted(tool(["bsdtar", "tf", "ours.zip"], folder).stdout.split()),
          ["data/", "data/a.txt", "data/link", "data/sub/", "data/sub/b.bin", "data/名前.txt"])
    check("absolute source: its folder is the base",
          sorted(tool(["unzip", "-Z1", "abs.zip"], folder).stdout.split()), ["a.txt", "名前.txt"])
    check("several sources and a base folder",
          sorted(tool(["unzip", "-Z1", "base.zip"], folder).stdout.split()),
          ["a.txt", "sub/", "sub/b.bin", "名前.txt"])

    # zip's archive, extracted by us: the same tree.
    tool(["zip", "-r", "-y", "-q", "theirs.zip", "data"], folder)
    code, out, err = run("「theirs.zip」を「out」へ解凍\n")
    check("extract zip's archive", (code, tool(["diff", "-r", "data", "out/data"], folder).returncode),
          (0, 0))
    check("link extracted as a link", os.path.islink(path("out", "data", "link")), True)

    # Updating: same names replaced, the others kept.
    with open(path("data", "a.txt"), "w") as f:
        f.write("changed\n")
    code, out, err = run("「a.txt」を「base.zip」へ「data」から圧縮\n")
    check("update keeps entries", sorted(tool(["unzip", "-Z1", "base.zip"], folder).stdout.split()),
          ["a.txt", "sub/", "sub/b.bin", "名前.txt"])
    check("update replaces", tool(["unzip", "-p", "base.zip", "a.txt"], folder).stdout, "changed\n")

    # Extracting over a file asks; いいえ keeps it.
    code, out, err = run("「base.zip」を「out2」へ解凍\n「base.zip」を「out2」へ解凍\n",
                         stdin="いいえ\n" * 3)
    check("replace question, once per file", out.count("は既にあります。置き換えますか？"), 3)

    # Hostile archives.
    with zipfile.ZipFile(path("evil.zip"), "w") as z:
        z.writestr("../escaped.txt", "bad")
        z.writestr("/tmp/velmora-absolute-escape.txt", "bad")
        z.writestr("fine.txt", "good")
        info = zipfile.ZipInfo("out-link")
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        z.writestr(info, "../../..")
    code, out, err = run("「evil.zip」を「safe/inner」へ解凍\n")
    check("hostile: good entry out", open(path("safe", "inner", "fine.txt")).read(), "good")
    check("hostile: nothing outside", (os.path.exists(path("safe", "escaped.txt")),
                                       os.path.exists(path("escaped.txt")),
                                       os.path.exists("/tmp/velmora-absolute-escape.txt"),
                                       os.path.lexists(path("safe", "inner", "out-link"))),
          (False, False, False, False))
    check("hostile: each refused entry reported", err.count("エラー番号208"), 3)

    # Damaged archive: reported, not taken as extracted.
    with open(path("ours.zip"), "rb") as f:
        data = bytearray(f.read())
    with open(path("broken.zip"), "wb") as f:
        f.write(data[: len(data) // 2])
    code, out, err = run("「broken.zip」を「broken」へ解凍\n")
    check("damaged archive: 208", "エラー番号208" in err, True)

    # CAB: cabextract reads ours, gcab makes cabinets we extract.
    code, out, err = run("「data」を「ours.cab」へ圧縮\n")
    check("CAB: status", (code, err), (0, ""))
    check("cabextract -t", tool(["cabextract", "-t", "ours.cab"], folder).returncode, 0)
    tool(["cabextract", "-q", "-d", "cabout", "ours.cab"], folder)
    check("cabextract -d", (open(path("cabout", "data", "sub", "b.bin"), "rb").read(),
                            open(path("cabout", "data", "a.txt")).read()),
          (bytes(range(256)) * 100, "changed\n"))
    tool(["gcab", "-c", "-z", "theirs.cab", "data/a.txt", "data/sub/b.bin"], folder)
    code, out, err = run("「theirs.cab」を「cabin」へ解凍\n")
    check("gcab's cabinet extracted", (code, open(path("cabin", "data", "sub", "b.bin"), "rb").read()),
          (0, bytes(range(256)) * 100))

    # LZH: lhasa and bsdtar read ours, byte for byte; updates keep the rest.
    os.makedirs(path("ltree", "sub", "empty"))
    words = [w.encode() for w in "lorem ipsum dolor sit amet 漢字 かな".split()]
    rng = random.Random(7)
    trees = {
        "text.txt": b" ".join(rng.choice(words) for _ in range(60000)),
        "random.bin": bytes(rng.getrandbits(8) for _ in range(40000)),
        "zeros.bin": bytes(300000),
        "empty.txt": b"",
        "one.txt": b"x",
        "sub/名前.txt": "漢字\n".encode(),
        "sub/𠮷.txt": b"outside CP932\n",
        "sub/run.sh": b"#!/bin/sh\n",
    }
    for name, data in trees.items():
        with open(path("ltree", name), "wb") as f:
            f.write(data)
    os.chmod(path("ltree", "sub", "run.sh"), 0o750)
    code, out, err = run("「ltree」を「ours.lzh」へLHA属性維持＆LHAフォルダ有効で圧縮\n")
    check("LZH: status", (code, err), (0, ""))
    check("lha t", tool(["lha", "t", "ours.lzh"], folder).returncode, 0)
    listing = tool(["lha", "v", "ours.lzh"], folder).stdout
    methods = {l.split()[-1]: next(w for w in l.split() if w.startswith("-lh"))
               for l in listing.splitlines() if " -lh" in l}
    check("lha v: methods", (methods.get("ltree/text.txt"), methods.get("ltree/zeros.bin"),
                             methods.get("ltree/random.bin"), methods.get("ltree/sub/empty/")),
          ("-lh5-", "-lh5-", "-lh0-", "-lhd-"))
    os.makedirs(path("lhax"))
    check("lha x", tool(["lha", "xq", "../ours.lzh"], path("lhax")).returncode, 0)
    for name, data in trees.items():
        if name != "sub/𠮷.txt":  # lhasa writes the stored bytes as they are
            raw = os.fsencode(path("lhax", "ltree")) + b"/" + name.encode("cp932")
            check(f"lha x: {name}", open(raw, "rb").read(), data)
    os.makedirs(path("bsdx"))
    tool(["bsdtar", "xpf", "../ours.lzh"], path("bsdx"))
    check("bsdtar x: same tree", same_tree("ltree", "bsdx/ltree"), True)
    check("-a1 keeps modes", stat.S_IMODE(os.stat(path("bsdx", "ltree", "sub", "run.sh")).st_mode),
          0o750)
    code, out, err = run("「ours.lzh」を「lout」へ解凍\n")
    check("our LZH extracted by us", (code, same_tree("ltree", "lout/ltree")), (0, True))
    with open(path("ltree", "one.txt"), "wb") as f:
        f.write(b"changed")
    # The switch is written in the verb: "表示" inside it does not make the
    # line a display statement.
    code, out, err = run("「one.txt」を「ours.lzh」へ「ltree」からLHA非表示で圧縮\n")
    names = sorted(n for n in tool(["bsdtar", "tf", "ours.lzh"], folder).stdout.split("\n") if n)
    check("LZH update keeps entries", (code, len(names), "one.txt" in names,
                                       "ltree/sub/𠮷.txt" in names), (0, 12, True, True))
    check("LZH update replaces", tool(["bsdtar", "xOf", "ours.lzh", "one.txt"], folder).stdout,
          "changed")
    # Archives made by other programs (tests/support/archives-fixtures.txt).
    support = os.path.join(os.path.dirname(os.path.abspath(__file__)), "support")
    code, out, err = run(f"「{support}/jlha.lzh」を「jout」へ解凍\n")
    check("another archiver's LZH", (code, err, open(path("jout", "hello.txt"), "rb").read()),
          (0, "", b"Hello from another archiver\n" * 20))

    code, out, err = run(f"「{support}/unicode.rar」を「rout」へ解凍\n")
    check("RAR extracted", (code, err, open(path("rout", "表だよ",
                                                  "漢字長いファイル名long-filename-in-漢字.txt")).read()),
          (0, "", "kanji"))
    if shutil.which("unar"):  # The Unarchiver: a RAR reader apart from libarchive
        tool(["unar", "-q", "-o", "unarout", os.path.join(support, "unicode.rar")], folder)
        check("RAR: the same tree as unar's", same_tree("rout", "unarout"), True)
    else:
        print("skipped: RAR beside unar (unar is not installed)")

    # CAB updated: the old entries stay.
    code, out, err = run("「one.txt」を「ours.cab」へ「ltree」から圧縮\n")
    check("CAB update keeps entries",
          (code, tool(["cabextract", "-t", "ours.cab"], folder).returncode,
           sorted(l.split("|")[-1].strip() for l in
                  tool(["cabextract", "-l", "ours.cab"], folder).stdout.splitlines()
                  if l.count("|") == 2 and "Name" not in l)),
          (0, 0, ["data/a.txt", "data/sub/b.bin", "data/名前.txt", "one.txt"]))

    # A file that cannot be added: 207, and no archive claims to hold it.
    code, out, err = run("「nothere.txt」を「missing.lzh」へ圧縮\n「nothere.txt」を「missing.cab」へ圧縮\n")
    check("missing source: 207", (err.count("エラー番号207"), os.path.exists(path("missing.lzh")),
                                  os.path.exists(path("missing.cab"))), (2, False, False))

    code, out, err = run("""「data」を「x.rar」へ圧縮
「data」を「x.gca」へ圧縮
「data」を「x.xyz」へ圧縮
「x.gca」を「g」へ解凍
「x.xyz」を「g」へ解凍
""")
    check("formats", [l for l in err.split("\n") if "エラー番号" in l],
          ["［1行目　エラー番号205］", "［2行目　エラー番号205］", "［3行目　エラー番号206］",
           "［4行目　エラー番号999］", "［5行目　エラー番号206］"])
    check("205 names the format", ("RAR形式" in err, "GCA形式" in err), (True, True))

    subprocess.run([velmora, "--setting", "Velmora\\Sec", "False"], env=env, check=True)
    code, out, err = run("「data」を「refused.zip」へ圧縮\n「ours.zip」を「refused」へ解凍\n",
                         args=["--untrusted"])
    check("guarded", (err.count("エラー番号99"), os.path.exists(path("refused.zip")),
                      os.path.exists(path("refused"))), (2, False, False))
finally:
    shutil.rmtree(folder, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("archives: all cases passed")
