#!/usr/bin/python3
"""Serves the browser build (build/web), on the loopback address or to the
local network.

Every answer carries the cross-origin isolation headers (COOP and COEP), so
the page may run its build on threads; WebAssembly is served as
application/wasm. A file that has a pre-compressed copy beside it (FILE.br,
FILE.gz, made by tools/web/package.py) is sent as that copy when the browser
takes its encoding (Content-Encoding, Vary: Accept-Encoding).

With --cert and --key it speaks HTTPS. --https without them makes a
self-signed certificate on first use in --cert-dir (openssl, for this
machine's names and addresses) and keeps it for later runs: a phone on the
same network opens https://ADDRESS:PORT/ and is asked once to accept it.
Browsers give a page cross-origin isolation, service workers and the screen
wake lock only in a secure context: https, or http on the loopback address.

The command line is the one `make web-run` uses (HOST, PORT, CERT, KEY), so
that another server taking the same options can stand in for this one.

Usage: serve.py [--host ADDRESS] [--port N] [--https] [--cert FILE --key FILE]
                [--cert-dir DIR] [--no-isolation] [--quiet] FOLDER
Ctrl+C stops it.
"""
import argparse
import email.utils
import functools
import http.server
import ipaddress
import os
import socket
import ssl
import subprocess
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}
# The encodings served from pre-compressed files, best first.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings an Accept-Encoding header takes (q=0 excluded)."""
    out = set()
    for part in (header or "").split(","):
        bits = [b.strip() for b in part.split(";")]
        if not bits[0]:
            continue
        q = 1.0
        for b in bits[1:]:
            if b.startswith("q="):
                try:
                    q = float(b[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            out.add(bits[0].lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    isolation = True
    timeout = 30  # a connection idle this long is closed

    def handle(self):
        try:
            super().handle()
        except (ssl.SSLError, ConnectionError, TimeoutError):
            pass  # a client that left, or spoke plain HTTP to the HTTPS port

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()
            path = index
        if not os.path.isfile(path):
            return super().send_head()
        takes = accepted(self.headers.get("Accept-Encoding"))
        for coding, ext in ENCODINGS:
            if coding in takes and os.path.isfile(path + ext):
                return self._send_file(path + ext, self.guess_type(path), coding)
        return super().send_head()

    def _send_file(self, file, ctype, coding):
        try:
            f = open(file, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        st = os.fstat(f.fileno())
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    f.close()
                    self.send_response(304)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError, IndexError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", self.date_time_string(st.st_mtime))
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if getattr(self.server, "quiet", False):
            return
        super().log_message(fmt, *args)


def addresses():
    """This machine's names and IPv4 addresses (for the certificate and the banner)."""
    names = {"localhost", socket.gethostname()}
    ips = {"127.0.0.1"}
    try:
        out = subprocess.run(["hostname", "-I"], capture_output=True, text=True, timeout=5).stdout
        ips.update(a for a in out.split() if ":" not in a)
    except (OSError, subprocess.TimeoutExpired):
        pass
    try:  # the address the default route leaves from (no packet is sent)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))
            ips.add(s.getsockname()[0])
    except OSError:
        pass
    return sorted(names), sorted(ips, key=lambda a: tuple(int(x) for x in a.split(".")))


def self_signed(folder):
    """The certificate and key in `folder`, made there first when missing or
    when they do not name this machine's current addresses."""
    os.makedirs(folder, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    names, ips = addresses()
    want = ",".join([f"DNS:{n}" for n in names] + [f"IP:{a}" for a in ips])
    stamp = os.path.join(folder, "names.txt")
    if os.path.isfile(cert) and os.path.isfile(key) and os.path.isfile(stamp):
        with open(stamp) as f:
            if f.read().strip() == want:
                return cert, key
    r = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "825",
                        "-keyout", key, "-out", cert, "-subj", "/CN=Kovan Cycling on " + socket.gethostname(),
                        "-addext", "subjectAltName=" + want, "-addext", "extendedKeyUsage=serverAuth"],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("serve.py: openssl could not make a certificate: " + r.stderr.strip()[-400:])
    os.chmod(key, 0o600)
    with open(stamp, "w") as f:
        f.write(want + "\n")
    print(f"serve.py: made a self-signed certificate for {want} in {folder}", file=sys.stderr, flush=True)
    return cert, key


def make_server(folder, host="127.0.0.1", port=0, cert=None, key=None, isolation=True, quiet=False):
    """A threading server of `folder` (not yet serving); HTTPS when `cert` and `key` are given."""
    handler = functools.partial(type("H", (Handler,), {"isolation": isolation}), directory=folder)
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    server_class = type("S", (http.server.ThreadingHTTPServer,), {"address_family": family,
                                                                     "allow_reuse_address": True,
                                                                     "daemon_threads": True})
    server = server_class((host, port), handler)
    server.quiet = quiet
    if cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        # The handshake happens in each connection's own thread, so a client
        # that connects and says nothing (a browser's spare connection, a
        # plain-HTTP request) holds up no one else.
        server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--https", action="store_true", help="HTTPS, with a self-signed certificate unless --cert")
    ap.add_argument("--cert", help="the certificate (PEM) for HTTPS")
    ap.add_argument("--key", help="its private key (PEM)")
    ap.add_argument("--cert-dir", default="build/web-cert", help="where a self-signed certificate is kept")
    ap.add_argument("--no-isolation", action="store_true", help="no COOP/COEP headers (as a plain static host)")
    ap.add_argument("--quiet", action="store_true", help="do not log each request")
    ap.add_argument("--make-cert", action="store_true",
                    help="only make (or keep) the self-signed certificate in --cert-dir and print its two files")
    ap.add_argument("folder", nargs="?")
    a = ap.parse_args()
    if a.make_cert:
        print(*self_signed(a.cert_dir))
        return 0
    if not a.folder:
        ap.error("the folder to serve is missing")
    if bool(a.cert) != bool(a.key):
        ap.error("--cert and --key go together")
    if not os.path.isfile(os.path.join(a.folder, "index.html")):
        print(f"serve.py: {a.folder} has no index.html: run 'make web' first", file=sys.stderr)
        return 1
    cert, key = a.cert, a.key
    if a.https and not cert:
        cert, key = self_signed(a.cert_dir)
    try:
        server = make_server(a.folder, a.host, a.port, cert, key, not a.no_isolation, a.quiet)
    except OSError as e:
        print(f"serve.py: cannot listen on {a.host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    except ssl.SSLError as e:
        print(f"serve.py: the certificate or key cannot be used: {e}", file=sys.stderr)
        return 1
    scheme = "https" if cert else "http"
    port = server.server_address[1]
    if a.host in ("0.0.0.0", "::"):
        _, ips = addresses()
        where = ", ".join(f"{scheme}://{ip}:{port}/" for ip in ips if ip != "127.0.0.1")
        print(f"Kovan Cycling is served on {where} (and {scheme}://127.0.0.1:{port}/; Ctrl+C stops)", flush=True)
    else:
        print(f"Kovan Cycling is served on {scheme}://{a.host}:{port}/ (Ctrl+C stops)", flush=True)
    if cert and not a.cert:
        print("The certificate is self-signed: a browser warns once; accept it to play.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\nstopped")
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
