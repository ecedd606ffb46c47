#!/usr/bin/env python3
"""Download benchmark: 500 MB from a local HTTP server on 127.0.0.1, velmora's
«ダウンロード» beside curl writing the same file. Prints seconds (best of two,
start-up subtracted) and the ratio velmora / curl.

usage: python3 bench/transfer.py [path/to/velmora] [megabytes]
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from timing import best_of

HERE = os.path.dirname(os.path.abspath(__file__))
VELMORA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(HERE, "..", "build", "velmora"))
MB = int(sys.argv[2]) if len(sys.argv) > 2 else 500


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder = tempfile.mkdtemp(prefix="velmora-bench-transfer-")
    served = os.path.join(folder, "served")
    os.mkdir(served)
    with open(os.path.join(served, "big.bin"), "wb") as f:
        block = os.urandom(1 << 20)
        for _ in range(MB):
            f.write(block)
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=served))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/big.bin"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, TMPDIR=folder,
               XDG_RUNTIME_DIR=folder, VELMORA_SETTINGS_FILE=os.path.join(folder, "s.qrf"))
    for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)

    def velmora(script):
        path = os.path.join(folder, "bench.vel")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        subprocess.run([VELMORA, "--console", path], cwd=folder, env=env, check=True,
                       stdout=subprocess.DEVNULL)

    try:
        startup = best_of(lambda: velmora(""), runs=3)
        ours = best_of(lambda: velmora(f"「{url}」を「got.bin」へダウンロード\n")) - startup
        theirs = best_of(lambda: subprocess.run(["curl", "-s", "-o", os.path.join(folder, "c.bin"),
                                                 url], check=True, env=env))
        same = open(os.path.join(folder, "got.bin"), "rb").read(1 << 20) == block
        print(f"start-up {startup:.3f} s (subtracted)")
        print(f"ダウンロード {MB} MB   velmora {ours:7.3f} s   curl {theirs:7.3f} s   "
              f"ratio {ours / theirs:5.2f}  (aim ≤ 1.2×)  content {'ok' if same else 'WRONG'}")
    finally:
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
