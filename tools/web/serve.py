#!/usr/bin/env python3
"""Serves the browser build on the loopback address.

The page runs the game on several threads, which browsers allow only on a
cross-origin isolated page: every answer carries the COOP and COEP headers.
WebAssembly is served as application/wasm. Ctrl+C stops the server.

Usage: serve.py [--port N] [--host ADDRESS] FOLDER
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.quiet:
            return
        super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--quiet", action="store_true", help="do not log each request")
    ap.add_argument("folder")
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.folder)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on {a.host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.quiet = a.quiet
    print(f"Kovan Cycling is served on http://{a.host}:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\nstopped")
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
