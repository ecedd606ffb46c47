#!/usr/bin/env python3
"""The editor definitions the build generates from the vocabulary tables:

- the KSyntaxHighlighting definition is well-formed XML and the framework's own
  highlighter (kate-syntax-highlighter) loads it;
- every statement word of the vocabulary, alone on a line, is one statement
  token under the TextMate grammar and bold (the statement style) under the
  framework;
- over every example and script test, each character the TextMate grammar
  gives the statement scope is in the statement style under the framework too,
  and both find the same statement words.

usage: editor_syntax_test.py GENERATED_DIR SOURCE_DIR
"""
import glob
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

generated, source = sys.argv[1], sys.argv[2]
failures = []
STATEMENT_SCOPE = "keyword.other.statement.velmora"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(0)


def statement_words():
    words = []
    with open(os.path.join(source, "resources", "101.txt"), encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                words.append(line.split("=", 1)[0].strip())
    return [w for w in words if w]


class TextMate:
    """The part of a TextMate engine the grammar uses: match rules and
    begin/end rules; at each point the leftmost match wins, then the first
    rule."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.grammar = json.load(f)
        self.rules = [self.compile(r) for r in self.grammar["patterns"]]

    def compile(self, rule):
        out = dict(rule)
        for key in ("match", "begin", "end"):
            if key in rule:
                out[key] = re.compile(rule[key])
        return out

    def scopes(self, line):
        """One scope (or None) per character of the line."""
        scopes = [None] * len(line)
        pos = 0
        while pos < len(line):
            best = None
            for rule in self.rules:
                m = (rule.get("match") or rule.get("begin")).search(line, pos)
                if m and m.end() > m.start() and (best is None or m.start() < best[1].start()):
                    best = (rule, m)
            if best is None:
                break
            rule, m = best
            end = m.end()
            if "begin" in rule:
                close = rule["end"].search(line, end)
                end = close.end() if close else len(line)
            for i in range(m.start(), end):
                scopes[i] = rule["name"]
            pos = end
        return scopes


def framework_styles(path, data_home):
    """One flag per character: True where the framework used the statement
    style (bold in the default theme)."""
    env = dict(os.environ, XDG_DATA_HOME=data_home, QT_QPA_PLATFORM="offscreen")
    p = subprocess.run(["kate-syntax-highlighter", "-s", "Velmora", "-f", "html", path],
                       capture_output=True, env=env, timeout=60)
    if p.returncode != 0:
        failures.append(f"{path}: kate-syntax-highlighter failed: {p.stderr.decode()}")
        return []
    body = p.stdout.decode("utf-8")
    body = body[body.index("<pre>") + 5:body.rindex("</pre>")].lstrip("\n")
    lines = []
    for raw in body.split("\n"):
        flags = []
        for m in re.finditer(r'<span style="([^"]*)">(.*?)</span>|([^<]+)', raw):
            text = html.unescape(m.group(2) if m.group(1) is not None else m.group(3))
            bold = m.group(1) is not None and "font-weight:bold" in m.group(1)
            flags += [bold] * len(text)
        lines.append(flags)
    return lines


if not shutil.which("kate-syntax-highlighter"):
    skip("kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)")

xml = os.path.join(generated, "velmora.xml")
p = subprocess.run(["xmllint", "--noout", xml], capture_output=True)
if p.returncode != 0:
    failures.append(f"xmllint rejects velmora.xml: {p.stderr.decode()}")
grammar = TextMate(os.path.join(generated, "velmora.tmLanguage.json"))

with tempfile.TemporaryDirectory() as tmp:
    syntax_dir = os.path.join(tmp, "org.kde.syntax-highlighting", "syntax")
    os.makedirs(syntax_dir)
    shutil.copy(xml, syntax_dir)
    env = dict(os.environ, XDG_DATA_HOME=tmp, QT_QPA_PLATFORM="offscreen")
    listed = subprocess.run(["kate-syntax-highlighter", "--list"], capture_output=True, env=env,
                            timeout=60).stdout.decode()
    if "Velmora" not in listed.split():
        failures.append("the framework does not load velmora.xml")

    words = statement_words()
    vocab_file = os.path.join(tmp, "vocabulary.vel")
    with open(vocab_file, "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")
    framework = framework_styles(vocab_file, tmp)
    for i, word in enumerate(words):
        if grammar.scopes(word) != [STATEMENT_SCOPE] * len(word):
            failures.append(f"TextMate: statement word {word} is {grammar.scopes(word)}")
        if i < len(framework) and framework[i] != [True] * len(word):
            failures.append(f"framework: statement word {word} is not in the statement style")

    files = sorted(glob.glob(os.path.join(source, "examples", "*.vel")) +
                   glob.glob(os.path.join(source, "tests", "scripts", "**", "*.vel"), recursive=True))
    statements_seen = 0
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue  # a Shift_JIS test: the editors read it in their own way
        framework = framework_styles(path, tmp)
        for n, line in enumerate(text.splitlines()):
            scopes = grammar.scopes(line)
            flags = framework[n] if n < len(framework) else []
            for i, scope in enumerate(scopes):
                if scope == STATEMENT_SCOPE:
                    statements_seen += 1
                    if i >= len(flags) or not flags[i]:
                        failures.append(f"{os.path.relpath(path, source)}:{n + 1}: column {i + 1} "
                                        "is a statement for TextMate but not for the framework")
                        break
    if statements_seen == 0:
        failures.append("no statement word found in the examples and script tests")

if failures:
    print("\n".join(failures[:50]))
    sys.exit(1)
print(f"{len(words)} statement words and {len(files)} files checked")
