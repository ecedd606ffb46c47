#!/usr/bin/env python3
"""Scripts at the edges of size and depth: very long lines, deep nesting and
runaway recursion end with their result or a report, never with a crash or a
hang. The timeout below only guards against a hang; nothing here is timed.

usage: limits_test.py path/to/velmora
"""
import os
import resource
import subprocess
import sys
import tempfile

VELMORA = sys.argv[1]
FAILURES = []


def run(name, script, expect_out=None, expect_err=None, expect_exit=0, stack=None):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "t.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        env = dict(os.environ, VELMORA_SETTINGS_FILE=os.path.join(tmp, "s.qrf"),
                   XDG_RUNTIME_DIR=tmp, HOME=tmp, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)

        def limit():
            if stack:
                resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))

        try:
            p = subprocess.run([VELMORA, "--console", path], capture_output=True, env=env,
                               timeout=240, preexec_fn=limit, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            FAILURES.append(f"{name}: no end within the guard time")
            return
        out, err = p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
        problems = []
        if p.returncode != expect_exit:
            problems.append(f"exit {p.returncode}, expected {expect_exit}")
        if expect_out is not None and out.strip() != expect_out:
            problems.append(f"output {out.strip()[:200]!r}, expected {expect_out!r}")
        if expect_err is not None and expect_err not in err:
            problems.append(f"standard error lacks {expect_err!r}: {err[:300]!r}")
        if problems:
            FAILURES.append(f"{name}: " + "; ".join(problems))
        print(("FAIL " if problems else "ok   ") + name, flush=True)


def main():
    joins = "＆".join(["「ab」"] * 16000)
    run("16,000 joins on one line", f"ｘは、{joins}\n「［文字数（ｘ）］」を表示\n", "32000")
    statements = "。".join(["ｎは、ｎ＋1"] * 8000)
    run("8,000 statements on one line", f"ｎは、0\n{statements}\nｎを表示\n", "8000")
    long_text = "あ" * 2_000_000
    run("a 2,000,000-character statement", f"ｘは、「{long_text}」\n「［文字数（ｘ）］」を表示\n",
        "2000000")
    depth = 20000
    nested = "".join("　" * 0 + "もし　1＝1　なら\n" for _ in range(depth))
    nested += "「底」を表示\n" + "もし終わり\n" * depth
    run("20,000 nested もし blocks", nested, "底")
    loops = "1回繰り返す\n" * 3000 + "「底」を表示\n" + "繰り返し終わり\n" * 3000
    run("3,000 nested loops", loops, "底")
    runaway = "落ちる\n終了\n手順は　落ちる\n　落ちる\n終わり\n"
    run("runaway recursion under a hard 8 MiB stack", runaway, expect_err="深すぎます",
        expect_exit=1, stack=8 * 1024 * 1024)
    deep_blocks = "".join("もし　1＝1　なら\n" for _ in range(100000))
    deep_blocks += "「底」を表示\n" + "もし終わり\n" * 100000
    run("100,000 nested もし under a hard 8 MiB stack", deep_blocks, expect_err="深すぎます",
        expect_exit=1, stack=8 * 1024 * 1024)
    calls = "ｘは、" + "文字数（" * 50000 + "「a」" + "）" * 50000 + "\nｘを表示\n"
    run("50,000 nested calls under a hard 8 MiB stack", calls, expect_err="深すぎます",
        expect_exit=1, stack=8 * 1024 * 1024)
    if FAILURES:
        print("\n".join(FAILURES))
    passed = 8 - len(FAILURES)
    print(f"{passed} passed, {len(FAILURES)} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
