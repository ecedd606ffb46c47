#!/usr/bin/env python3
"""Downloads over HTTP and HTTPS from a server this test starts on 127.0.0.1:
binary bodies, pages in Shift_JIS and UTF-8, a 404, redirects (one to file://,
which must not be followed), TLS with a certificate made here (untrusted, then
trusted through CURL_CA_BUNDLE), a slow answer that a timer's «終了» stops;
FTP against pyftpdlib and FTPS against vsftpd.
Only 127.0.0.1 is contacted."""
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

velmora = os.path.abspath(sys.argv[1])
failures = []
BINARY = bytes(range(256)) * 64 + b"\x00tail"


def check(name, got, want):
    if got != want:
        failures.append(f"{name}: expected {want!r}, got {got!r}")


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, ctype="application/octet-stream", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        p = self.path
        if p == "/bin":
            self.send(200, BINARY)
        elif p == "/sjis":
            self.send(200, "<p>漢字かな①</p>".encode("cp932"), "text/html")
        elif p == "/utf8":
            self.send(200, "<p>𠮷野家\0後ろ</p>".encode("utf-8"), "text/html; charset=UTF-8")
        elif p == "/eucpage":
            self.send(200, "漢字".encode("euc_jp"), "text/plain; charset=EUC-JP")
        elif p == "/nocache":
            self.send(200, (self.headers.get("Cache-Control") or "").encode(), "text/plain")
        elif p == "/agent":
            self.send(200, (self.headers.get("User-Agent") or "").encode(), "text/plain")
        elif p == "/moved":
            self.send(302, b"", extra=[("Location", "/bin")])
        elif p == "/tofile":
            self.send(302, b"", extra=[("Location", "file:///etc/hostname")])
        elif p == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(300):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except (BrokenPipeError, ConnectionResetError):
                pass
        else:
            self.send(404, b"not here", "text/plain")


def serve(tls_context=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if tls_context:
        server.socket = tls_context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(folder, script, env, args=()):
    with open(os.path.join(folder, "s.vel"), "w", encoding="utf-8") as f:
        f.write(script)
    start = time.time()
    p = subprocess.run([velmora, "--console", *args, "s.vel"], cwd=folder, env=env,
                       capture_output=True, timeout=60)
    return (p.returncode, p.stdout.decode("utf-8", "replace"),
            p.stderr.decode("utf-8", "replace"), time.time() - start)


folder = tempfile.mkdtemp(prefix="velmora-transfers-")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder, HOME=folder,
           TMPDIR=folder, VELMORA_SETTINGS_FILE=os.path.join(folder, "s.qrf"))
for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
             "DISPLAY", "WAYLAND_DISPLAY", "CURL_CA_BUNDLE", "SSL_CERT_FILE"):
    env.pop(name, None)
server = serve()
base = f"http://127.0.0.1:{server.server_address[1]}"
try:
    with open(os.path.join(folder, "keep.bin"), "wb") as f:
        f.write(b"old")
    code, out, err, _ = run(folder, f"""「{base}/bin」を「got.bin」へダウンロード
「{base}/moved」を「moved.bin」へダウンロード
「{base.upper().replace("HTTP:", "HTTP:")}/missing」を「keep.bin」へダウンロード
「{base}/tofile」を「keep.bin」へダウンロード
A1は、ＨＴＴＰでダウンロード（「{base}/sjis」）
A1を表示
A2は、ＨＴＴＰでダウンロード（「{base}/utf8」）
A2を表示
A3は、ＨＴＴＰでダウンロード（「{base}/eucpage」）
A3を表示
A4は、ＨＴＴＰでダウンロード（「{base}/nocache」）
A4を表示
A5は、ＨＴＴＰでダウンロード（「{base}/agent」）
A5を表示
A6は、ＨＴＴＰでダウンロード（「{base}/missing」）
「[」＆A6＆「]」を表示
""", env)
    read = lambda n: open(os.path.join(folder, n), "rb").read()
    check("binary body", read("got.bin"), BINARY)
    check("redirect followed", read("moved.bin"), BINARY)
    check("404 and file:// redirect: old file kept", read("keep.bin"), b"old")
    check("404 and file:// redirect: 703 twice", err.count("エラー番号703"), 2)
    check("pages", out.split("\n"),
          ["<p>漢字かな①</p>", "<p>𠮷野家", "漢字", "no-cache", "velmora/0.952", "[]", ""])
    check("missing page: 204", "エラー番号204" in err and "/missing" in err, True)
    check("no temporary files left", sorted(n for n in os.listdir(folder) if n.startswith(".")), [])

    # A slow answer: a timer ends the script while the transfer waits.
    code, out, err, took = run(folder, f"""ウィンドウ1を作る
タイマー1の時間は、300
「{base}/slow」を「slow.bin」へダウンロード
「ここには来ない」を表示

手順は　タイマー１が時間になった
「止めます」を表示
終了
終わり
""", env)
    check("slow: the timer ran while waiting", out.split("\n")[0], "止めます")
    check("slow: stopped promptly", took < 15, True)
    check("slow: no partial file", [n for n in os.listdir(folder) if "slow" in n], [])

    # Refused under the security switch.
    subprocess.run([velmora, "--setting", "Velmora\\Sec", "False"], env=env, check=True)
    code, out, err, _ = run(folder, f"「{base}/bin」を「refused.bin」へダウンロード\n", env,
                            ["--untrusted"])
    check("guarded: 99", ("エラー番号99" in err, os.path.exists(os.path.join(folder, "refused.bin"))),
          (True, False))
    os.remove(os.path.join(folder, "s.qrf"))

    # TLS: a certificate made here, untrusted first, then trusted.
    if shutil.which("openssl"):
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        tls = serve(context)
        tbase = f"https://127.0.0.1:{tls.server_address[1]}"
        script = f"「{tbase}/bin」を「tls.bin」へダウンロード\n"
        code, out, err, _ = run(folder, script, env)
        check("TLS untrusted: 703", ("エラー番号703" in err,
                                     os.path.exists(os.path.join(folder, "tls.bin"))), (True, False))
        code, out, err, _ = run(folder, script, dict(env, CURL_CA_BUNDLE=cert))
        check("TLS trusted", (code, read("tls.bin") if code == 0 else err), (0, BINARY))
        tls.shutdown()
    else:
        print("skipped: TLS cases (openssl is not installed)")
    # FTP against pyftpdlib (Debian's python3-pyftpdlib, run by the system's Python).
    system_python = "/usr/bin/python3"
    probe = subprocess.run([system_python, "-c", "import pyftpdlib"], capture_output=True)
    if probe.returncode != 0:
        print("skipped: FTP cases (python3-pyftpdlib is not installed)")
    else:
        root = os.path.join(folder, "ftproot")
        os.makedirs(os.path.join(root, "in"))
        with open(os.path.join(root, "remote.bin"), "wb") as f:
            f.write(BINARY)
        secret = "pa55-Secret-word"
        ftpd = subprocess.Popen([system_python, "-c", f"""
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_user("velmora", {secret!r}, {root!r}, perm="elradfmw")
FTPHandler.authorizer = a
FTPHandler.passive_ports = None
s = FTPServer(("127.0.0.1", 0), FTPHandler)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever(timeout=0.2)
"""], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            port = int(ftpd.stdout.readline())
            with open(os.path.join(folder, "up.bin"), "wb") as f:
                f.write(BINARY[::-1])
            os.makedirs(os.path.join(folder, "recv"))
            login = f"""ＦＴＰのサーバは、「127.0.0.1:{port}」
ＦＴＰのユーザ名は、「velmora」
ＦＴＰのパスワードは、「{secret}」
"""
            code, out, err, _ = run(folder, login + """「up.bin」を「in」へアップロード
「remote.bin」を「recv」へダウンロード
「in/up.bin」を「recv」へダウンロード
「up.bin」を「nowhere」へアップロード
「missing.bin」を「recv」へダウンロード
「nofile.bin」を「in」へアップロード
""", env)
            check("FTP upload", open(os.path.join(root, "in", "up.bin"), "rb").read(), BINARY[::-1])
            check("FTP download", read("recv/remote.bin"), BINARY)
            check("FTP round trip", read("recv/up.bin"), BINARY[::-1])
            check("FTP errors", [l for l in err.split("\n") if "エラー番号" in l],
                  ["［7行目　エラー番号702］", "［8行目　エラー番号703］", "［9行目　エラー番号201］"])
            check("FTP: nothing left behind", os.path.exists(os.path.join(folder, "recv",
                                                                          "missing.bin")), False)
            code, out, err, _ = run(folder, login.replace(secret, "wrong-" + secret) +
                                    "「remote.bin」を「recv」へダウンロード\n「up.bin」を「in」へアップロード\n", env)
            check("FTP wrong password: 701 twice", err.count("エラー番号701"), 2)
            check("FTP password in no output", secret in out + err, False)
            code, out, err, _ = run(folder, "「remote.bin」を「recv」へダウンロード\n", env)
            check("FTP without a server: 701", "エラー番号701" in err, True)
        finally:
            ftpd.terminate()
            ftpd.wait(timeout=10)

    # FTPS (explicit TLS on both channels) against vsftpd with the certificate
    # made above: untrusted, then trusted through CURL_CA_BUNDLE; binary both
    # ways. vsftpd runs as the test's own user, anonymous logins only.
    vsftpd = "/usr/sbin/vsftpd"
    if not (os.path.exists(vsftpd) and shutil.which("openssl")):
        print("skipped: FTPS cases (vsftpd or openssl is not installed)")
    else:
        troot, empty = os.path.join(folder, "ftpsroot"), os.path.join(folder, "ftpsempty")
        os.makedirs(os.path.join(troot, "in"))
        os.makedirs(empty)
        os.chmod(troot, 0o755)
        with open(os.path.join(troot, "remote.bin"), "wb") as f:
            f.write(BINARY)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            tport = probe.getsockname()[1]
        conf = os.path.join(folder, "vsftpd.conf")
        with open(conf, "w") as f:
            f.write(f"""listen=YES
listen_address=127.0.0.1
listen_port={tport}
background=NO
run_as_launching_user=YES
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
anon_root={troot}
write_enable=YES
anon_upload_enable=YES
anon_umask=022
allow_writeable_chroot=YES
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
rsa_cert_file={cert}
rsa_private_key_file={key}
require_ssl_reuse=NO
seccomp_sandbox=NO
secure_chroot_dir={empty}
xferlog_enable=NO
""")
        ftpsd = subprocess.Popen([vsftpd, conf], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            deadline = time.time() + 10
            while time.time() < deadline:  # wait until it listens
                with socket.socket() as probe:
                    if probe.connect_ex(("127.0.0.1", tport)) == 0:
                        break
                time.sleep(0.05)
            os.makedirs(os.path.join(folder, "recvs"))
            script = f"""ＦＴＰのサーバは、「ftps://127.0.0.1:{tport}」
ＦＴＰのユーザ名は、「anonymous」
ＦＴＰのパスワードは、「velmora」
「up.bin」を「in」へアップロード
「remote.bin」を「recvs」へダウンロード
"""
            code, out, err, _ = run(folder, script, env)
            check("FTPS untrusted: 701 twice, nothing moved",
                  (err.count("エラー番号701"), os.listdir(os.path.join(troot, "in")),
                   os.listdir(os.path.join(folder, "recvs"))), (2, [], []))
            code, out, err, _ = run(folder, script + "「in/up.bin」を「recvs」へダウンロード\n",
                                    dict(env, CURL_CA_BUNDLE=cert))
            check("FTPS trusted: status", (code, err), (0, ""))
            check("FTPS: binary both ways", (read("recvs/remote.bin") == BINARY,
                                             read("recvs/up.bin") == BINARY[::-1]), (True, True))
            # A login the server refuses (it takes anonymous ones only), over TLS.
            refused = script.replace("「anonymous」", "「someone」").replace(
                "「velmora」", "「s3cret-ftps-pass」").replace("recvs", "recvr")
            os.makedirs(os.path.join(folder, "recvr"))
            code, out, err, _ = run(folder, refused, dict(env, CURL_CA_BUNDLE=cert))
            check("FTPS refused login: 701 twice, nothing moved",
                  (err.count("エラー番号701"), os.listdir(os.path.join(folder, "recvr"))), (2, []))
            check("FTPS password in no output", "s3cret-ftps-pass" in out + err, False)
        finally:
            ftpsd.terminate()
            ftpsd.wait(timeout=10)
finally:
    server.shutdown()
    shutil.rmtree(folder, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("transfers: all cases passed")
