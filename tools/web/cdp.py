#!/usr/bin/python3
"""A small driver of Debian's headless chromium over the DevTools protocol.

It starts chromium (software WebGL through SwiftShader, or through the
system's Mesa when asked), opens pages, collects their console lines,
evaluates JavaScript, sends mouse, touch and key input, changes the viewport
and captures screenshots. Used by the browser tests and
the browser benchmark rows; needs python3-websocket (/usr/bin/python3).

    /usr/bin/python3 tools/web/cdp.py URL [--seconds S]
prints the page's console lines until "kovan-cycling: script done" (or S s).
"""
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

import websocket  # Debian: python3-websocket

CHROMIUM = os.environ.get("KC_CHROMIUM", "/usr/bin/chromium")

# How chromium draws WebGL without a GPU. "swiftshader": ANGLE on chromium's own
# SwiftShader (the tests' choice: headless chromium has no WebGL here otherwise).
# "mesa": ANGLE's desktop OpenGL backend on the system's libGL, which Mesa
# serves with llvmpipe when there is no GPU (chromium's GPU blocklist refuses a
# software driver unless told to ignore it). ANGLE reaches it through GLX, so
# the browser needs an X display (DISPLAY, an Xvfb does) though it stays
# headless. (ANGLE on OpenGL ES through EGL, --use-angle=gl-egl, reaches
# llvmpipe without a display but spent some 6 ms more of it a ride frame.)
GL_ARGS = {
    "swiftshader": ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
    "mesa": ["--use-angle=gl", "--ignore-gpu-blocklist"],
}


def renderer_js(canvas="document.createElement('canvas')"):
    """JavaScript giving the renderer the WebGL of `canvas` (a JavaScript
    expression; a new canvas by default) really gets (WEBGL_debug_renderer_info),
    or why none."""
    return f"""(() => {{
  const c = {canvas};
  const g = c.getContext('webgl2') || c.getContext('webgl');
  if (!g) return 'no WebGL';
  const e = g.getExtension('WEBGL_debug_renderer_info');
  return e ? g.getParameter(e.UNMASKED_RENDERER_WEBGL) : 'no WEBGL_debug_renderer_info';
}})()"""


class Page:
    """One tab: a DevTools session with its console lines and events."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # (type, text) in arrival order
        self.events = []
        self.send("Runtime.enable")
        self.send("Page.enable")

    def _handle(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type", "log"), text))
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            text = d.get("exception", {}).get("description", d.get("text", ""))
            self.console.append(("exception", text))
        elif "method" in msg:
            self.events.append(msg)

    def _read(self, timeout):
        # Wait for the socket first: a timeout inside recv() could cut a long
        # message (a screenshot line) in two and lose the rest of the stream.
        ready, _, _ = select.select([self.ws.sock], [], [], timeout)
        if not ready:
            return None
        self.ws.settimeout(120)
        return json.loads(self.ws.recv())

    def send(self, method, params=None, timeout=60):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"{method}: no answer in {timeout} s")
            msg = self._read(left)
            if msg is None:
                continue
            if msg.get("id") == mid:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._handle(msg)

    def pump(self, seconds):
        """Collects events for `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            msg = self._read(min(left, 0.2))
            if msg is not None:
                self._handle(msg)

    def wait_console(self, pred, timeout, start=0):
        """Waits for a console line (from index `start`) matching `pred`; returns its index."""
        deadline = time.monotonic() + timeout
        while True:
            for i in range(start, len(self.console)):
                if pred(self.console[i][1]):
                    return i
            start = len(self.console)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no console line as expected in %.0f s; last lines:\n  %s" % (
                    timeout, "\n  ".join(t[:300] for _, t in self.console[-15:])))
            msg = self._read(min(left, 0.2))
            if msg is not None:
                self._handle(msg)

    def evaluate(self, expr, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expr, "returnByValue": True, "awaitPromise": True},
                      timeout=timeout)
        if "exceptionDetails" in r:
            raise RuntimeError(f"evaluate {expr!r}: {r['exceptionDetails']}")
        return r.get("result", {}).get("value")

    def navigate(self, url):
        self.console.clear()
        self.send("Page.navigate", {"url": url})

    def reload(self):
        """Loads the page's address again; returns once the new document is committed."""
        self.navigate(self.evaluate("location.href"))

    def viewport(self, width, height, mobile=False, touch=False, scale=1):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def touch(self, points):
        """Touches the points together, then lifts every finger."""
        pts = [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": pts})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key(self, key, code, keycode, shift=False):
        """Presses and releases a key, with Shift held down around it when asked."""
        mods = 8 if shift else 0
        if shift:
            self.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Shift", "code": "ShiftLeft",
                                                 "windowsVirtualKeyCode": 16, "modifiers": mods})
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": keycode, "modifiers": mods})
        if shift:
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Shift", "code": "ShiftLeft",
                                                 "windowsVirtualKeyCode": 16})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Browser:
    """A headless chromium with its own profile (kept for reloads within one run)."""

    def __init__(self, profile=None, extra_args=(), gl="swiftshader", env=None, autoplay=True):
        """`gl` names the WebGL path (GL_ARGS); `env` is chromium's environment (the caller's by default);
        `autoplay` lets pages play sound before the first gesture (False: chromium's own rule)."""
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="kc-chromium-")
        args = [CHROMIUM, "--headless=new", "--remote-debugging-port=0", "--remote-allow-origins=*",
                f"--user-data-dir={self.profile}", *GL_ARGS[gl], "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--mute-audio",
                "--window-size=1280,720", *extra_args]
        if autoplay:
            args.append("--autoplay-policy=no-user-gesture-required")
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium refuses to run as root inside its sandbox
        args.append("about:blank")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("chromium did not start; see " + self.log.name)
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.readline())
        self.pages = []

    def _json(self, path, method="GET"):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method)
        with urllib.request.urlopen(req, timeout=30) as r:
            body = r.read()
        try:
            return json.loads(body)
        except ValueError:
            return body.decode(errors="replace")  # /json/close answers in plain text

    def version(self):
        """"chromium N.N.N.N" from the browser's own answer."""
        return "chromium " + self._json("/json/version")["Browser"].split("/", 1)[-1]

    def new_page(self, url="about:blank"):
        target = self._json("/json/new?" + urllib.parse.quote(url, safe=":/?&=%"), method="PUT")
        page = Page(target["webSocketDebuggerUrl"])
        page.target_id = target["id"]
        self.pages.append(page)
        return page

    def close_page(self, page):
        page.close()
        self._json("/json/close/" + page.target_id)
        self.pages.remove(page)

    def close(self):
        for p in list(self.pages):
            p.close()
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


def main():
    import argparse
    ap = argparse.ArgumentParser(description="print a page's console lines")
    ap.add_argument("url")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--screenshot")
    a = ap.parse_args()
    b = Browser()
    try:
        p = b.new_page()
        p.navigate(a.url)
        shown = 0
        deadline = time.monotonic() + a.seconds
        done = False
        while time.monotonic() < deadline and not done:
            p.pump(0.2)
            for kind, text in p.console[shown:]:
                print(f"[{kind}] {text[:400]}")
                done = done or text.startswith("kovan-cycling: script done") or text.startswith(
                    "kovan-cycling: script failed")
            shown = len(p.console)
        if a.screenshot:
            p.screenshot(a.screenshot)
    finally:
        b.close()


if __name__ == "__main__":
    main()
