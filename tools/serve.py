#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 for ./setup.sh web.

Usage: serve.py DIR [PORT]. The port is taken before the address is printed, so
the address shown is the one really served. A port given by the player that is
taken is an error (exit 1, one line); the default one, when taken, gives way to
a free port the system picks.
"""
import functools
import http.server
import sys

DEFAULT_PORT = 8070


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
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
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
