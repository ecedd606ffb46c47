#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the script tests and the
examples: whole scripts for the program target, their lines for the statement
and expression targets, indexed writes and CSV texts made from their quoted
texts, and the scripts' bytes behind a code-page selector byte.

usage: make_seeds.py SOURCE_DIR OUTPUT_DIR
"""
import glob
import hashlib
import os
import re
import sys

source, out = sys.argv[1], sys.argv[2]
TARGETS = ["program", "statement", "expression", "arrays", "csv", "codepages"]


def put(target, data):
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


for t in TARGETS:
    os.makedirs(os.path.join(out, t), exist_ok=True)

paths = sorted(glob.glob(os.path.join(source, "tests", "scripts", "**", "*.vel"), recursive=True) +
               glob.glob(os.path.join(source, "examples", "*.vel")))
for path in paths:
    data = open(path, "rb").read()
    put("program", data)
    for selector in (0, 1, 2, 4):
        put("codepages", bytes([selector]) + data)
    text = data.decode("utf-8", "replace")
    for line in text.splitlines():
        line = re.split(r"\s*['’]", line)[0].strip()
        if not line:
            continue
        put("statement", line.encode())
        if "は、" in line:
            put("expression", line.split("は、", 1)[1].encode())
        for quoted in re.findall(r"「[^」]*」", line):
            put("csv", quoted[1:-1].replace("、", ",").encode())

for write, value, read in [("1", "x", "1"), ("2，3", "y", "2，3"), ("0", "", "-1"),
                           ("１＋１", "あ,い", "2"), ("1，1", "\"a,b\"", "1，1")]:
    put("arrays", "\t".join((write, value, read)).encode())
for csv in ["a,b,c\r\n1,2,3", "\"quoted, comma\",x", "\"\"\"\",,\r\n,", "one"]:
    put("csv", csv.encode())
