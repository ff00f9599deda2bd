#!/usr/bin/python3
"""One way to drive the page in each of Debian's three browser engines.

  chromium     headless, over the DevTools protocol (tools/web/cdp.py)
  firefox      firefox-esr, headless on an Xvfb display of its own (its WebGL
               needs one), over its built-in WebDriver BiDi (no geckodriver)
  webkit       WebKitGTK's MiniBrowser through WebKitWebDriver and Debian's
               python3-selenium, on an Xvfb display of its own

Each engine gives pages with the same calls: navigate, evaluate (an
expression, awaited when it is a promise), the game's lines (the page keeps
them in window.kcLines, as WebKitWebDriver reads no console), a viewport,
taps (touch events where the engine has them), keys, the history's back and
a screenshot. Used by tools/web/test_web.py.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import cdp

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Xvfb:
    """An X server of its own on a free display, until close() (or for a `with` block)."""

    def __init__(self, size="1280x800x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.wait()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.pid = self.proc.pid

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class PageBase:
    """What every engine's page shares: the game's lines and waiting on them."""
    touch_events = True  # whether taps come as touch events

    def lines(self, start=0):
        return self.evaluate(f"(window.kcLines || []).slice({int(start)})") or []

    def wait_line(self, pred, timeout, start=0):
        """Waits for a game line (from index `start`) matching `pred`; returns its index."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            got = self.lines(start)
            for i, (_, text) in enumerate(got):
                if pred(text):
                    return start + i
            seen = got[-12:] or seen
            if time.monotonic() > deadline:
                raise TimeoutError("no line as expected in %.0f s; last lines:\n  %s" % (
                    timeout, "\n  ".join(t[:300] for _, t in seen)))
            time.sleep(0.1)

    def wait_js(self, expr, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            v = self.evaluate(expr)
            if v:
                return v
            if time.monotonic() > deadline:
                raise TimeoutError(f"{what} (waited {timeout:.0f} s for {expr})")
            time.sleep(0.1)


# --- chromium ----------------------------------------------------------------

class ChromiumPage(PageBase):
    def __init__(self, browser, page):
        self.browser, self.p = browser, page

    def navigate(self, url):
        self.p.navigate(url)
        # The old document's lines may still answer until the new one commits.
        self.p.pump(0.3)

    def evaluate(self, expr):
        return self.p.evaluate(expr)

    def viewport(self, width, height, touch=False):
        self.p.viewport(width, height, mobile=touch, touch=touch, scale=2 if touch else 1)

    def tap(self, x, y):
        if self.touch_events:
            self.p.touch([(x, y)])
        else:
            self.p.click(x, y)

    def touch_start(self, x, y):
        self.p.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 0}]})

    def touch_end(self):
        self.p.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key(self, key, code, keycode):
        self.p.key(key, code, keycode)

    def back(self):
        hist = self.p.send("Page.getNavigationHistory")
        i = hist["currentIndex"]
        if i > 0:
            self.p.send("Page.navigateToHistoryEntry", {"entryId": hist["entries"][i - 1]["id"]})

    def screenshot(self, path):
        self.p.screenshot(path)

    def pause(self, seconds):
        self.p.pump(seconds)


class Chromium:
    name = "chromium"

    def __init__(self, extra_args=(), autoplay=True):
        # autoplay=False keeps the browser's own rule: sound waits for a gesture.
        self.b = cdp.Browser(extra_args=list(extra_args), autoplay=autoplay)
        self.version = self.b.version()

    def new_page(self):
        page = ChromiumPage(self.b, self.b.new_page())
        # The screen wake lock is a permission; a phone grants it to a visible page.
        try:
            page.p.send("Browser.grantPermissions", {"permissions": ["wakeLockScreen"]})
        except RuntimeError:
            pass
        return page

    def close_page(self, page):
        self.b.close_page(page.p)

    def close(self):
        self.b.close()


# --- firefox (WebDriver BiDi) ---------------------------------------------------

class Bidi:
    """A WebDriver BiDi session over Firefox's own remote port."""

    def __init__(self, url, timeout=60):
        import websocket  # Debian: python3-websocket
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self.next_id = 0

    def send(self, method, params=None, timeout=120):
        self.next_id += 1
        mid = self.next_id
        self.ws.settimeout(timeout)
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params or {}}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if msg.get("type") == "error":
                    raise RuntimeError(f"{method}: {msg.get('error')}: {msg.get('message')}")
                return msg.get("result", {})

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


def bidi_value(v):
    """A BiDi remote value as Python."""
    t = v.get("type")
    if t in ("undefined", "null"):
        return None
    if t in ("string", "number", "boolean"):
        n = v.get("value")
        if t == "number" and isinstance(n, str):
            return {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf"), "-0": 0}.get(n, n)
        return n
    if t == "array":
        return [bidi_value(x) for x in v.get("value", [])]
    if t == "object":
        return {k if isinstance(k, str) else bidi_value(k): bidi_value(x) for k, x in v.get("value", [])}
    return v.get("value")


class FirefoxPage(PageBase):
    def __init__(self, ff, context):
        self.ff, self.context = ff, context

    def navigate(self, url):
        self.ff.s.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "interactive"})

    def evaluate(self, expr):
        # JSON across the wire: the values the tests read are plain data.
        r = self.ff.s.send("script.evaluate", {
            "expression": f"Promise.resolve({expr}).then(v => JSON.stringify(v === undefined ? null : v))",
            "target": {"context": self.context}, "awaitPromise": True})
        if r.get("type") == "exception":
            raise RuntimeError(f"evaluate {expr[:200]!r}: {r['exceptionDetails'].get('text')}")
        v = bidi_value(r["result"])
        return json.loads(v) if isinstance(v, str) else v

    def viewport(self, width, height, touch=False):
        self.ff.s.send("browsingContext.setViewport", {"context": self.context,
                                                       "viewport": {"width": width, "height": height},
                                                       "devicePixelRatio": 2 if touch else 1})

    def _pointer(self, kind, actions):
        self.ff.s.send("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": actions}]})

    def tap(self, x, y):
        # With touch events on (the profile's preferences), a touch action
        # comes as the touch and pointer events of a touchscreen.
        self._pointer("touch" if self.touch_events else "mouse",
                      [{"type": "pointerMove", "x": int(x), "y": int(y)}, {"type": "pointerDown", "button": 0},
                       {"type": "pause", "duration": 30}, {"type": "pointerUp", "button": 0}])

    def touch_start(self, x, y):
        self._pointer("touch", [{"type": "pointerMove", "x": int(x), "y": int(y)}, {"type": "pointerDown", "button": 0}])

    def touch_end(self):
        self._pointer("touch", [{"type": "pointerUp", "button": 0}])

    def key(self, key, code, keycode):
        special = {"Escape": "\ue00c", "Enter": "\ue007", "Tab": "\ue004", "ArrowLeft": "\ue012",
                   "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Shift": "\ue008"}
        value = special.get(key, key)
        self.ff.s.send("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value},
                                                          {"type": "keyUp", "value": value}]}]})

    def back(self):
        self.ff.s.send("browsingContext.traverseHistory", {"context": self.context, "delta": -1})

    def screenshot(self, path):
        data = self.ff.s.send("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def pause(self, seconds):
        time.sleep(seconds)


class Firefox:
    name = "firefox"

    def __init__(self, prefs=None):
        self.x = Xvfb()
        self.profile = tempfile.mkdtemp(prefix="kc-firefox-")
        want = {
            "dom.w3c_touch_events.enabled": 1,  # touch events, as on a phone
            "dom.w3c_touch_events.legacy_apis.enabled": True,
            "ui.primaryPointerCapabilities": 1,  # a coarse pointer without hover: a finger
            "media.autoplay.default": 1,         # sound waits for a gesture, as a phone's browser does
            "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "app.update.disabledForTesting": True,
        }
        want.update(prefs or {})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in want.items():
                f.write(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n")
        port = free_port()
        env = dict(os.environ, DISPLAY=self.x.display, MOZ_HEADLESS="1")
        self.log = open(os.path.join(self.profile, "firefox.log"), "w")
        self.proc = subprocess.Popen(["firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
                                      "--remote-debugging-port", str(port)], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.s = Bidi(f"ws://127.0.0.1:{port}/session")
        caps = self.s.send("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        self.version = "firefox-esr " + caps["capabilities"]["browserVersion"]
        self.pages = []

    def new_page(self):
        ctx = self.s.send("browsingContext.create", {"type": "tab"})["context"]
        page = FirefoxPage(self, ctx)
        self.pages.append(page)
        return page

    def close_page(self, page):
        self.s.send("browsingContext.close", {"context": page.context})
        self.pages.remove(page)

    def close(self):
        try:
            self.s.send("session.end", timeout=20)  # one session per browser: ended before quitting
        except Exception:
            pass
        self.s.close()
        self.proc.terminate()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        self.x.close()
        shutil.rmtree(self.profile, ignore_errors=True)


# --- webkit (WebKitWebDriver + selenium) -----------------------------------------

class WebKitPage(PageBase):
    # WebKitGTK enables touch events only with a touchscreen, which Xvfb has
    # not: its taps are the mouse's (the page takes either).
    touch_events = False

    def __init__(self, wk):
        self.wk, self.d = wk, wk.d

    def navigate(self, url):
        self.d.get(url)

    def evaluate(self, expr):
        got = json.loads(self.d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            f"Promise.resolve().then(() => ({expr})).then(v => done(JSON.stringify(v === undefined ? null : v)),"
            " e => done(JSON.stringify({kcError: String(e)})));"))
        if isinstance(got, dict) and "kcError" in got and len(got) == 1:
            raise RuntimeError(f"evaluate {expr[:200]!r}: {got['kcError']}")
        return got

    def viewport(self, width, height, touch=False):
        # The window's size less its frame gives the page's; two rounds settle it.
        for _ in range(3):
            w, h = self.evaluate("[innerWidth, innerHeight]")
            if (w, h) == (width, height):
                return
            size = self.d.get_window_size()
            self.d.set_window_size(size["width"] + width - w, size["height"] + height - h)
            time.sleep(0.3)

    def tap(self, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        a = ActionBuilder(self.d)
        a.pointer_action.move_to_location(int(x), int(y)).click()
        a.perform()

    def key(self, key, code, keycode):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        special = {"Escape": Keys.ESCAPE, "Enter": Keys.ENTER, "Tab": Keys.TAB, "ArrowLeft": Keys.LEFT,
                   "ArrowUp": Keys.UP, "ArrowRight": Keys.RIGHT, "ArrowDown": Keys.DOWN, "Shift": Keys.SHIFT}
        ActionChains(self.d).send_keys(special.get(key, key)).perform()

    def back(self):
        self.d.back()

    def screenshot(self, path):
        self.d.save_screenshot(path)

    def pause(self, seconds):
        time.sleep(seconds)


class WebKit:
    name = "webkit"

    def __init__(self, env=None):
        from selenium import webdriver
        from selenium.webdriver.common.options import ArgOptions

        class Options(ArgOptions):
            def to_capabilities(self):
                return {"browserName": "MiniBrowser", "acceptInsecureCerts": True,
                        "webkitgtk:browserOptions": {"binary": MINIBROWSER,
                                                     "args": ["--automation", "--enable-page-cache=false"]}}

            @property
            def default_capabilities(self):
                return {}

        self.x = Xvfb()
        port = free_port()
        # Mesa's llvmpipe with its own rasterizer threads crashes WebKitGTK's
        # compositor thread now and then (a segfault inside swrast_dri.so that
        # kills the page mid-case); drawing on the calling thread does not.
        e = dict(os.environ, DISPLAY=self.x.display, **(env or {}))
        e.setdefault("LP_NUM_THREADS", "0")
        self.log = tempfile.NamedTemporaryFile("w", prefix="kc-webkit-", suffix=".log", delete=False)
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=e, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{port}/status", timeout=5).read()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise RuntimeError("WebKitWebDriver did not start")
                time.sleep(0.1)
        # About one session in 25 dies at its start: once more.
        for attempt in range(2):
            try:
                self.d = webdriver.Remote(f"http://127.0.0.1:{port}", options=Options())
                break
            except Exception:
                if attempt == 1:
                    raise
                time.sleep(1)
        self.d.set_script_timeout(120)
        self.version = "WebKitGTK " + self.d.capabilities.get("browserVersion", "?")
        self.pages = []

    def new_page(self):
        # One window is the session's page: a new page starts from a blank one.
        self.d.get("about:blank")
        page = WebKitPage(self)
        self.pages.append(page)
        return page

    def close_page(self, page):
        self.pages.remove(page)
        try:
            self.d.get("about:blank")
        except Exception:
            pass

    def close(self):
        try:
            self.d.quit()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        os.unlink(self.log.name)
        self.x.close()

    def log_tail(self, lines=20):
        """The last lines the driver and the browser printed (why a page died)."""
        try:
            self.log.flush()
            with open(self.log.name, errors="replace") as f:
                return [ln.rstrip() for ln in f.readlines()[-lines:]]
        except OSError:
            return []


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
