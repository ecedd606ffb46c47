#!/usr/bin/env python3
"""File benchmarks beside other programs doing the same work: reading and
saving 50 MB (CP932 and UTF-8) beside iconv, listing 20,000 files beside find,
and 10,000 add-saves beside Python appending the same lines. Prints seconds
(best of two, start-up subtracted) and the ratio velmora / other.

usage: python3 bench/files.py [path/to/velmora]
"""
import os
import shutil
import subprocess
import sys
import tempfile

from timing import best_of

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "build", "velmora"))
MB = 50


def run_script(folder, text, env):
    path = os.path.join(folder, "bench.vel")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    p = subprocess.run([VELMORA, "--console", path], cwd=folder, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if p.returncode != 0:
        sys.exit(f"velmora failed: {p.stderr.decode('utf-8', 'replace')}")


def velmora_time(folder, text, env, startup):
    return max(best_of(lambda: run_script(folder, text, env)) - startup, 1e-6)


def shell_time(cmd, folder):
    return best_of(lambda: subprocess.run(cmd, cwd=folder, shell=True, check=True,
                                          stdout=subprocess.DEVNULL))


def report(name, ours, theirs, other, limit):
    ratio = ours / theirs
    print(f"{name:<34} velmora {ours:7.3f} s   {other} {theirs:7.3f} s   ratio {ratio:5.2f}"
          f"  (aim ≤ {limit}×)")


def main():
    folder = tempfile.mkdtemp(prefix="velmora-bench-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, TMPDIR=folder,
               XDG_RUNTIME_DIR=folder, VELMORA_SETTINGS_FILE=os.path.join(folder, "s.qrf"))
    env.pop("VELMORA_CODEPAGE", None)
    try:
        startup = best_of(lambda: run_script(folder, "", env), runs=3)
        print(f"start-up {startup:.3f} s (subtracted)")
        line = "漢字とかなの行、ASCII text as well 0123456789\n"
        text = line * (MB * 1024 * 1024 // len(line.encode("utf-8")))
        with open(os.path.join(folder, "big_utf8.txt"), "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(folder, "big_sjis.txt"), "w", encoding="cp932") as f:
            f.write(text)
        del text
        for kind, name, code in (("CP932", "big_sjis.txt", "CP932"),
                                 ("UTF-8", "big_utf8.txt", "UTF-8")):
            read = velmora_time(folder, f"Aは、開け（「{name}」）\n", env, startup)
            peer = shell_time(f"iconv -f {code} -t UTF-16LE {name}", folder)
            report(f"開け 50 MB {kind}", read, peer, "iconv", 3)
            both = velmora_time(folder, f"Aは、開け（「{name}」）\nAを「out.txt」へ保存\n",
                                env, startup)
            save = max(both - read, 1e-6)
            utf16 = os.path.join(folder, "in.utf16")
            subprocess.run(f"iconv -f {code} -t UTF-16LE {name} > {utf16}", cwd=folder,
                           shell=True, check=True)
            peer = shell_time(f"iconv -f UTF-16LE -t {code} {utf16} > out2.txt", folder)
            report(f"保存 50 MB {kind}", save, peer, "iconv", 3)
        for n in ("big_utf8.txt", "big_sjis.txt", "out.txt", "out2.txt", "in.utf16"):
            os.remove(os.path.join(folder, n))

        flat = os.path.join(folder, "flat")
        tree = os.path.join(folder, "tree")
        os.mkdir(flat)
        for i in range(20000):
            open(os.path.join(flat, f"file{i:05}.txt"), "w").close()
        for d in range(200):
            sub = os.path.join(tree, f"dir{d:03}")
            os.makedirs(sub)
            for i in range(100):
                open(os.path.join(sub, f"f{i:03}.txt"), "w").close()
        ours = velmora_time(folder, "Aは、ファイル一覧（「flat/*.txt」）\n", env, startup)
        report("ファイル一覧 20,000 files", ours,
               shell_time("find flat -maxdepth 1 -type f -name '*.txt'", folder), "find", 3)
        ours = velmora_time(folder, "Aは、全ファイル一覧（「tree/*.txt」）\n", env, startup)
        report("全ファイル一覧 20,000 in 200 folders", ours,
               shell_time("find tree -type f -name '*.txt'", folder), "find", 3)

        times = {}
        for count in (5000, 10000):
            script = f"{count}回繰り返す\n「行の内容 abc」を「add.txt」へ追加保存\n繰り返し終わり\n"
            target = os.path.join(folder, "add.txt")

            def ours_once():
                if os.path.exists(target):
                    os.remove(target)
                run_script(folder, script, env)

            times[count] = max(best_of(ours_once) - startup, 1e-6)

        def python_appends():
            path = os.path.join(folder, "py.txt")
            if os.path.exists(path):
                os.remove(path)
            for i in range(10000):
                with open(path, "ab") as f:
                    f.write(("\r\n" if i else "").encode() + "行の内容 abc".encode("cp932"))

        report("追加保存 ×10,000", times[10000], best_of(python_appends), "Python", 5)
        print(f"追加保存 linearity: 10,000 / 5,000 = {times[10000] / times[5000]:.2f} (2 is linear)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
