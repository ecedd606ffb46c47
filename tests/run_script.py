#!/usr/bin/env python3
"""Runs one .vel script test in the real velmora (console mode) and checks it.

Expectations are written in the script's comments (after ' or ’):
  expect: TEXT          the next line of standard output is exactly TEXT
  expect-stderr: TEXT   standard error contains TEXT (in this order)
  expect-error: N line L   an error report with number N on line L
  expect-exit: N        the exit status (default: 1 when errors are expected, else 0)
  stdin: TEXT           one line of standard input for questions and input boxes
The script's HOME, XDG folders and TMPDIR lie in a temporary folder, which
reads "TMP" in standard output and standard error.
"""
import os
import re
import subprocess
import sys
import tempfile

MARK = re.compile(r"['’]\s*(expect|expect-stderr|expect-error|expect-exit|stdin):\s?(.*)$")


def read_script(path):
    data = open(path, "rb").read()
    for enc in ("utf-8-sig", "cp932"):
        try:
            return data.decode(enc)
        except UnicodeDecodeError:
            continue
    return data.decode("utf-8", "replace")


def main():
    velmora, script = sys.argv[1], os.path.abspath(sys.argv[2])
    stdout_lines, stderr_parts, stdin_lines = [], [], []
    exit_status = None
    for line in read_script(script).splitlines():
        m = MARK.search(line)
        if not m:
            continue
        kind, text = m.group(1), m.group(2).rstrip("\r")
        if kind == "expect":
            stdout_lines.append(text)
        elif kind == "expect-stderr":
            stderr_parts.append(text)
        elif kind == "expect-error":
            em = re.match(r"(\d+)\s+line\s+(\S+)", text)
            if not em:
                print(f"bad expect-error: {text}")
                return 1
            stderr_parts.append(f"［{em.group(2)}行目　エラー番号{em.group(1)}］")
        elif kind == "expect-exit":
            exit_status = int(text)
        elif kind == "stdin":
            stdin_lines.append(text)
    if exit_status is None:
        exit_status = 1 if any("エラー番号" in p for p in stderr_parts) else 0

    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # Tests must not depend on the developer's own settings.
        for name in ("VELMORA_LOCALE", "VELMORA_CODEPAGE", "VELMORA_MECAB_DICDIR"):
            env.pop(name, None)
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["VELMORA_SETTINGS_FILE"] = os.path.join(tmp, "settings.qrf")
        env["XDG_RUNTIME_DIR"] = tmp
        env["VELMORA_TEST_TMP"] = tmp
        # Files a script writes, its trash and its desktop settings stay here.
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("TMPDIR", "tmp")):
            env[name] = os.path.join(tmp, sub)
            os.makedirs(env[name], exist_ok=True)
        stdin = "".join(l + "\n" for l in stdin_lines)
        try:
            proc = subprocess.run([velmora, "--console", script], input=stdin.encode(),
                                  capture_output=True, env=env, cwd=os.path.dirname(script),
                                  timeout=120)
        except subprocess.TimeoutExpired:
            print("FAIL: timed out")
            return 1
    # Paths in the temporary folder read "TMP/…" in expectations.
    out = proc.stdout.decode("utf-8", "replace").replace(tmp, "TMP").splitlines()
    err = proc.stderr.decode("utf-8", "replace").replace(tmp, "TMP")
    failures = []
    if out != stdout_lines:
        failures.append("standard output differs:")
        for i in range(max(len(out), len(stdout_lines))):
            want = stdout_lines[i] if i < len(stdout_lines) else "<none>"
            got = out[i] if i < len(out) else "<none>"
            flag = "  " if want == got else "≠ "
            failures.append(f"  {flag}line {i + 1}: expected {want!r}, got {got!r}")
    pos = 0
    for part in stderr_parts:
        at = err.find(part, pos)
        if at < 0:
            failures.append(f"standard error lacks {part!r}")
        else:
            pos = at + len(part)
    if proc.returncode != exit_status:
        failures.append(f"exit status {proc.returncode}, expected {exit_status}")
    if failures:
        print("\n".join(failures))
        print("--- standard error ---")
        print(err)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
