"""A TCP relay on a free loopback port that counts the bytes passing through
it: the browser connects to the relay, the relay to the server, and every
byte each side writes is counted as it goes (TLS records, HTTP headers and
bodies alike: what the network would carry). Used by the browser bench to
count what a page load really moves.

    with Relay(("127.0.0.1", server_port)) as r:
        ... load http(s)://127.0.0.1:{r.port}/ ...
        r.sent, r.received, r.connections
"""
import socket
import threading
import time


class Relay:
    def __init__(self, upstream):
        self.upstream = upstream
        self.lock = threading.Lock()
        self.sent = 0  # server to browser
        self.received = 0  # browser to server
        self.connections = 0
        self.last_byte = time.monotonic()
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.closing = False
        self.sockets = []
        self.thread = threading.Thread(target=self._accept, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.closing = True
        self.listener.close()
        with self.lock:
            for s in self.sockets:
                try:
                    s.close()
                except OSError:
                    pass
        self.thread.join(5)

    def counts(self):
        """(bytes sent to the browser, bytes from it, connections) so far."""
        with self.lock:
            return self.sent, self.received, self.connections

    def idle_for(self):
        """Seconds since the last byte passed either way."""
        with self.lock:
            return time.monotonic() - self.last_byte

    def _accept(self):
        while not self.closing:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(self.upstream, timeout=10)
            except OSError:
                client.close()
                continue
            server.settimeout(None)
            with self.lock:
                self.connections += 1
                self.sockets += [client, server]
            threading.Thread(target=self._pump, args=(client, server, False), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, True), daemon=True).start()

    def _pump(self, src, dst, to_browser):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                with self.lock:
                    if to_browser:
                        self.sent += len(data)
                    else:
                        self.received += len(data)
                    self.last_byte = time.monotonic()
                dst.sendall(data)
        except OSError:
            pass
        finally:
            try:
                dst.shutdown(socket.SHUT_WR)
            except OSError:
                pass
