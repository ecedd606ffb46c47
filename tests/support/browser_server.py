#!/usr/bin/env python3
"""A small web server for the browser tests, bound to 127.0.0.1 on a free
port. It prints the port, then one line "GET <path>" for every request it
serves (flushed at once), so that a test sees exactly which pages were asked
for.

Pages: / and /second (titled, with links), /slow (each answers only
after a /release… was asked for, or after 10 s), /missing (404), /file.bin (an
attachment).
"""
import http.server
import sys
import threading

released = threading.Semaphore(0)

PAGES = {
    "/": "<html><head><title>最初のページ</title></head><body>"
         "<p><a href=\"/second\">二番目へ</a></p></body></html>",
    "/second": "<html><head><title>二番目のページ</title></head><body>"
               "<p><a href=\"/\">最初へ</a></p></body></html>",
    "/home": "<html><head><title>ホームページ</title></head><body>home</body></html>",
    "/search": "<html><head><title>検索ページ</title></head><body>search</body></html>",
    "/slow": "<html><head><title>遅いページ</title></head><body>slow</body></html>",
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        print("GET " + self.path, flush=True)
        if self.path.startswith("/release"):
            released.release()
            self.send_body(200, "<html><head><title>released</title></head></html>")
        elif self.path == "/slow":
            released.acquire(timeout=10)
            self.send_body(200, PAGES["/slow"])
        elif self.path == "/file.bin":
            data = b"\x00\x01binary data"
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", "attachment; filename=file.bin")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif self.path in PAGES:
            self.send_body(200, PAGES[self.path])
        else:
            self.send_body(404, "<html><head><title>見つかりません</title></head>"
                                "<body>404</body></html>")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
