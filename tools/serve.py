#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 for ./setup.sh web, as a static host should.

Usage: serve.py DIR [PORT]. The port is taken before the address is printed, so
the address shown is the one really served. A port given by the player that is
taken is an error (exit 1, one line); the default one, when taken, gives way to
a free port the system picks.

A file with a precompressed copy beside it (FILE.br, FILE.gz, as the build
writes them) is sent as that copy with its Content-Encoding when the browser
takes it. Every answer says Cache-Control: no-cache, so a browser keeps the
files but asks whether they changed (If-Modified-Since); the page's service
worker is what plays offline.
"""
import email.utils
import functools
import http.server
import os
import sys

DEFAULT_PORT = 8070
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        accepted = self.headers.get("Accept-Encoding", "")
        chosen, encoding = path, None
        for suffix, name in ENCODINGS:
            if name in accepted and os.path.isfile(path + suffix):
                chosen, encoding = path + suffix, name
                break
        stat = os.stat(chosen)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header("Cache-Control", "no-cache")
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        handle = open(chosen, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return handle

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print("usage: serve.py DIR [PORT]", file=sys.stderr)
        return 2
    directory = sys.argv[1]
    asked = len(sys.argv) == 3
    try:
        port = int(sys.argv[2]) if asked else DEFAULT_PORT
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        print(f"setup: '{sys.argv[2]}' is not a port number (0..65535)", file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=directory)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        if asked:
            print(f"setup: can't serve on 127.0.0.1:{port}: {error.strerror}; "
                  "name another port: ./setup.sh web PORT", file=sys.stderr)
            return 1
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        print(f"setup: port {port} is taken ({error.strerror}); using a free one", flush=True)
    print(f"setup: the page is in {directory}; open http://127.0.0.1:{server.server_port}/ "
          "(Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
