#!/usr/bin/env python3
"""The registry store and settings files, checked with real peers: Python's
configparser reads what velmora writes, INI files written by Python in CP932
are changed by velmora without moving any other byte, two velmora processes
write the store at once; and long lists sort as they always have."""
import configparser
import os
import random
import stat
import subprocess
import sys
import tempfile

velmora = os.path.abspath(sys.argv[1])
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


class Home:
    """A temporary home with its own config folder and settings file."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.config = os.path.join(self.dir, "config")
        self.settings = os.path.join(self.dir, "settings.qrf")
        self.store = os.path.join(self.config, "velmora", "registry.ini")

    def env(self):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "VELMORA_CODEPAGE", "VELMORA_LOCALE"):
            env.pop(name, None)
        env.update(QT_QPA_PLATFORM="offscreen", HOME=self.dir, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=self.dir, VELMORA_SETTINGS_FILE=self.settings)
        return env

    def start(self, script, name="t.vel", **extra_env):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        return subprocess.Popen([velmora, "--console", path], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(self.env(), **extra_env),
                                cwd=self.dir)

    def run(self, script, name="t.vel", **extra_env):
        out, err = self.start(script, name, **extra_env).communicate(timeout=60)
        return out.decode("utf-8"), err.decode("utf-8")

    def read_store(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.store, encoding="utf-8")
        return parser


def unescape(text):
    """The store writes %XX for the UTF-8 bytes of characters INI readers would lose."""
    from urllib.parse import unquote
    return unquote(text)


def test_store_read_by_configparser():
    h = Home()
    out, err = h.run(
        "「a%b」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\VelTest\\pc」に設定\n"
        "「 端に空白 」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\VelTest\\x=y[1]」に設定\n"
        "「一」＆改行＆「二」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\VelTest\\lines」に設定\n"
        "「既定」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\VelTest\\」に設定\n"
        f"「長{'あ' * 300}」を「レジストリ」の「hkey_current_user\\software\\veltest\\Long」に設定\n"
        "「v」を「レジストリ」の「HKEY_LOCAL_MACHINE\\Software\\Deep\\Er\\k」に設定\n"
        "「色」を「保存色」の「背景」に設定\n"
        "設定（「レジストリ」の「HKEY_CURRENT_USER\\Software\\VelTest\\LONG」）を表示\n")
    check("store run", err, "")
    check("long value read whole", out.strip(), "長" + "あ" * 300)
    p = h.read_store()
    key = "HKEY_CURRENT_USER\\Software\\VelTest"
    check("sections", [s for s in p.sections() if "VelTest" in s or "MACHINE" in s],
          [key, "HKEY_LOCAL_MACHINE\\Software", "HKEY_LOCAL_MACHINE\\Software\\Deep",
           "HKEY_LOCAL_MACHINE\\Software\\Deep\\Er"])
    check("parent section", p.has_section("HKEY_CURRENT_USER\\Software"), True)
    values = {unescape(k): unescape(v) for k, v in p.items(key)}
    check("values", values, {"pc": "a%b", "x=y[1]": " 端に空白 ", "lines": "一\r\n二",
                             "@": "既定", "Long": "長" + "あ" * 300})
    check("settings area", p.get("HKEY_CURRENT_USER\\Software\\Velmora\\AppSettings\\保存色", "背景"),
          "色")
    check("store mode", stat.S_IMODE(os.stat(h.store).st_mode), 0o600)
    check("folder mode", stat.S_IMODE(os.stat(os.path.dirname(h.store)).st_mode), 0o700)


def test_store_keeps_unknown_lines():
    h = Home()
    os.makedirs(os.path.dirname(h.store))
    with open(h.store, "w", encoding="utf-8") as f:
        f.write("; written by hand\n[HKEY_CURRENT_USER\\Software\\Hand]\nold=1\n# note\n")
    out, err = h.run(
        "設定（「レジストリ」の「HKEY_CURRENT_USER\\Software\\Hand\\OLD」）を表示\n"
        "「2」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Hand\\new」に設定\n")
    check("hand-written value", out.strip(), "1")
    with open(h.store, encoding="utf-8") as f:
        text = f.read()
    check("unknown lines kept", text.startswith("; written by hand\n") and "# note\n" in text, True)
    check("new value", h.read_store().get("HKEY_CURRENT_USER\\Software\\Hand", "new"), "2")


def test_two_processes():
    h = Home()
    loops = 40
    scripts = []
    for who in ("a", "b"):
        scripts.append(
            f"回数に1から{loops}まで繰り返す\n"
            f"　回数を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Race\\{who}［回数］」に設定\n"
            "繰り返し終わり\n")
    procs = [h.start(s, f"{i}.vel") for i, s in enumerate(scripts)]
    for p in procs:
        _, err = p.communicate(timeout=120)
        check("racing writer", err.decode("utf-8"), "")
    values = dict(h.read_store().items("HKEY_CURRENT_USER\\Software\\Race"))
    want = {f"{who}{n}": str(n) for who in "ab" for n in range(1, loops + 1)}
    check("both writers' values", values, want)


def write_cp932(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def test_ini_cp932_changes():
    h = Home()
    ini = os.path.join(h.dir, "app.ini")
    original = ("; 設定ファイル\r\n[一般]\r\n名前 = \"山田 太郎\"\r\n\r\n; 次の節\r\n"
                "[表示]\r\n幅=640\r\n行のない=\r\n説明のない行\r\n")
    write_cp932(ini, original)
    os.chmod(ini, 0o640)
    out, err = h.run(
        f"設定ファイルは、「{ini}」\n"
        "設定（「設定ファイル」の「一般」の「名前」）を表示\n"
        "設定（「設定ファイル」の「表示」の「幅」，「0」）を表示\n"
        "設定（「設定ファイル」の「表示」の「説明のない行」，「既定」）を表示\n"
        "「800」を「設定ファイル」の「表示」の「幅」に設定\n"
        "「赤」を「設定ファイル」の「一般」の「色」に設定\n"
        "「1」を「設定ファイル」の「新しい節」の「鍵」に設定\n")
    check("ini run", err, "")
    check("ini reads", out.splitlines(), ["山田 太郎", "640", "既定"])
    with open(ini, "rb") as f:
        got = f.read()
    want = original.replace("幅=640", "幅=800").replace(
        "名前 = \"山田 太郎\"\r\n", "名前 = \"山田 太郎\"\r\n色=赤\r\n") + "[新しい節]\r\n鍵=1\r\n"
    check("only the changed lines moved", got, want.encode("cp932"))
    check("permissions kept", stat.S_IMODE(os.stat(ini).st_mode), 0o640)
    p = configparser.ConfigParser(interpolation=None, allow_no_value=True)
    p.read_string(got.decode("cp932").replace("説明のない行", ""))
    check("configparser reads the change", (p.get("表示", "幅"), p.get("一般", "色"),
                                            p.get("新しい節", "鍵")), ("800", "赤", "1"))
    # A text the code page cannot hold leaves the file as it was.
    out, err = h.run(f"設定ファイルは、「{ini}」\n「😀」を「設定ファイル」の「一般」の「顔」に設定\n")
    check("unencodable value reported", "エラー番号39" in err, True)
    with open(ini, "rb") as f:
        check("file unchanged after failure", f.read(), got)


def test_ini_new_files():
    h = Home()
    cp = os.path.join(h.dir, "new_cp.ini")
    u8 = os.path.join(h.dir, "new_u8.ini")
    out, err = h.run(
        f"設定ファイルは、「{cp}」\n「値」を「設定ファイル」の「節」の「鍵」に設定\n"
        f"設定ファイルは、「{u8}」\n「😀」を「設定ファイル」の「節」の「顔」に設定\n"
        "設定ファイルの「節」の「顔」を削除\n「x」を「設定ファイル」の「節」の「残る」に設定\n")
    check("new files run", err, "")
    with open(cp, "rb") as f:
        check("new file in the code page with CR LF", f.read(), "[節]\r\n鍵=値\r\n".encode("cp932"))
    p = configparser.ConfigParser(interpolation=None)
    p.read(u8, encoding="utf-8")
    check("UTF-8 file", dict(p.items("節")), {"残る": "x"})


def test_store_that_cannot_be_written():
    h = Home()
    os.makedirs(h.config)
    with open(os.path.join(h.config, "velmora"), "w") as f:
        f.write("a file where the store's folder belongs")
    out, err = h.run(
        "「1」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\X\\v」に設定\n"
        "「1」を「自分」の「値」に設定\n「続く」を表示\n")
    check("write failures reported", err.count("エラー番号26"), 2)
    check("run goes on", out.strip(), "続く")


def test_settings_file_statements():
    h = Home()
    ini = os.path.join(h.dir, "設定.ini")
    out, err = h.run(
        f"設定ファイルは、「{ini}」\n"
        "「長い値」を「設定ファイル」の「一般」の「名前」に設定\n"
        "設定（「設定ファイル」の「一般」の「名前」，「無し」）を表示\n"
        "設定（「設定ファイル」の「いっぱん」の「名前」，「無し」）を表示\n"
        "「v2」を「設定ファイル」の「一般」の「別」に設定\n"
        "「w」を「設定ファイル」の「二」の「k」に設定\n"
        "設定ファイルの「一般」の「名前」を削除\n"
        "設定（「設定ファイル」の「一般」の「名前」，「無し」）を表示\n"
        "設定（「設定ファイル」の「一般」の「別」，「無し」）を表示\n"
        "設定ファイルの「一般」を削除\n"
        "設定（「設定ファイル」の「一般」の「別」，「無し」）を表示\n")
    check("settings file run", err, "")
    check("settings file reads", out.splitlines(), ["長い値", "無し", "無し", "v2", "無し"])
    with open(ini, "rb") as f:
        check("what is left", f.read(), "[二]\r\nk=w\r\n".encode("cp932"))


def test_working_folder_and_relative_settings_file():
    h = Home()
    sub = os.path.join(h.dir, "作業")
    os.mkdir(sub)
    out, err = h.run(
        "設定ファイルは、「相対.ini」\n"
        f"作業フォルダは、「C:{sub}」\n"
        "「a」を「設定ファイル」の「節」の「鍵」に設定\n"
        "作業フォルダは、「/無いフォルダ」\n"
        "「b」を「設定ファイル」の「節」の「別」に設定\n")
    check("one report for the missing folder", err.count("エラー番号"), 1)
    check("missing folder reported", "/無いフォルダが見つかりません。" in err, True)
    p = configparser.ConfigParser(interpolation=None)
    p.read(os.path.join(sub, "相対.ini"), encoding="cp932")
    check("relative to the folder at the write", dict(p.items("節")), {"鍵": "a", "別": "b"})
    check("nothing beside the script", os.path.exists(os.path.join(h.dir, "相対.ini")), False)


def test_reading_order_without_dictionary():
    h = Home()
    out, err = h.run("読みは、「漢字,あめ」\n読みを漢字順に並び替え\n読みを表示\n",
                     VELMORA_MECAB_DICDIR=os.path.join(h.dir, "no-dictionary"))
    check("no dictionary reported", "エラー番号27" in err, True)
    check("order kept", out.strip(), "漢字,あめ")


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def reference_selection(values, descending):
    """The selection sort scripts have always had, item by item: a text that is
    no number becomes the candidate without changing the running minimum, which
    carries over from one position to the next."""
    a, running = list(values), 0.0
    for i in range(len(a)):
        k = i
        if is_number(a[i]):
            running = float(a[i])
        for j in range(i + 1, len(a)):
            if not is_number(a[j]):
                k = j
            elif (float(a[j]) > running) if descending else (float(a[j]) < running):
                k, running = j, float(a[j])
        a[i], a[k] = a[k], a[i]
    return a


def test_long_and_tied_sorts():
    h = Home()
    rng = random.Random(7)
    long_list = [str(rng.randrange(10 ** 9)) for _ in range(40000)]
    tied = [rng.choice(["1", "1.0", "01", "2", "2.0", "0.5", "0.50", "3"]) for _ in range(300)]
    mixed = [rng.choice(["1", "1.0", "-2", "3", "x", "y", "0.5", "9"]) for _ in range(300)]
    out, err = h.run(
        f"長いは、「{','.join(long_list)}」\n長いを小さい順に並び替え\n長いを表示\n"
        f"同点は、「{','.join(tied)}」\n同点を小さい順に並び替え\n同点を表示\n"
        f"同点は、「{','.join(tied)}」\n同点を大きい順に並び替え\n同点を表示\n"
        f"混在は、「{','.join(mixed)}」\n混在を小さい順に並び替え\n混在を表示\n"
        f"混在は、「{','.join(mixed)}」\n混在を大きい順に並び替え\n混在を表示\n")
    check("sort run", err, "")
    lines = out.splitlines()
    check("40,000 items", lines[0].split(",") == sorted(long_list, key=int), True)
    check("ties ascending", lines[1].split(","), reference_selection(tied, False))
    check("ties descending", lines[2].split(","), reference_selection(tied, True))
    check("mixed ascending", lines[3].split(","), reference_selection(mixed, False))
    check("mixed descending", lines[4].split(","), reference_selection(mixed, True))


def test_untrusted_runs_are_refused():
    """Under --untrusted with "Velmora\\Sec" False, registry writes, reads and
    deletes and settings-file writes and deletes each report error 99 and
    change nothing; with True the same script runs."""
    script = ("「値」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Guard\\Name」に設定\n"
              "設定（「レジストリ」の「HKEY_CURRENT_USER\\Software\\Guard\\Old」，「無し」）を表示\n"
              "レジストリの「HKEY_CURRENT_USER\\Software\\Guard」を削除\n"
              "設定ファイルは、「guard.ini」\n"
              "「v」を「設定ファイル」の「節」の「鍵」に設定\n"
              "設定ファイルの「節」を削除\n")
    for sec, refused in (("False", True), ("True", False)):
        h = Home()
        h.run("設定ファイルは、「guard.ini」\n"
              "「古い」を「レジストリ」の「HKEY_CURRENT_USER\\Software\\Guard\\Old」に設定\n"
              "「残る」を「設定ファイル」の「節」の「残り」に設定\n")
        before_store = open(h.store, encoding="utf-8").read()
        ini = os.path.join(h.dir, "guard.ini")
        before_ini = open(ini, "rb").read()
        subprocess.run([velmora, "--setting", "Velmora\\Sec", sec], env=h.env(), check=True)
        path = os.path.join(h.dir, "g.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        p = subprocess.run([velmora, "--console", "--untrusted", path], env=h.env(), cwd=h.dir,
                           capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        err = p.stderr.decode("utf-8")
        lines = [line for line in err.splitlines() if "エラー番号99" in line]
        if refused:
            check("refused statements", len(lines), 5)
            check("store unchanged", open(h.store, encoding="utf-8").read(), before_store)
            check("settings file unchanged", open(ini, "rb").read(), before_ini)
        else:
            check("trusted by the setting", lines, [])
            check("store changed", open(h.store, encoding="utf-8").read() != before_store, True)


for test in (test_untrusted_runs_are_refused, test_store_read_by_configparser, test_store_keeps_unknown_lines, test_two_processes,
             test_store_that_cannot_be_written,
             test_ini_cp932_changes, test_ini_new_files, test_settings_file_statements, test_working_folder_and_relative_settings_file,
             test_reading_order_without_dictionary,
             test_long_and_tied_sorts):
    try:
        test()
    except Exception as exc:  # a broken peer read is a failure of this test, not a crash
        failures.append(f"{test.__name__}: {type(exc).__name__}: {exc}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
