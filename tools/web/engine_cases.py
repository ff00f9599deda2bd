#!/usr/bin/python3
"""The page's cases in every engine (chromium, firefox, webkit: engines.py),
each on a phone-sized screen (844x390 CSS pixels, touch where the engine
has touch events):

  - phone_flow: a plain static server (no isolation headers) gives the build
    without threads; the loading screen leads to a ride, a crash, the video
    offer, the game over, the home screen and the shop; a crash buzzes the
    phone with sound on and not with sound off;
  - touch_back_sound: the first touch's start does not start the sound, its
    end does; a touch jumps; the ride keeps the screen on (where the engine
    has a wake lock); the back gesture is the game's back key (the ride
    pauses, the lock goes, the page stays) and works again;
  - offline: the service worker is registered, the manifest has what a phone
    installs with and its icons load; with the server stopped the page
    reloads and a ride plays, with the coins written before;
  - builds: on an isolated page the build on threads (where the engine has
    shared memory; else the one without) and the other build read the same
    saves; asked for threads where they cannot run, the page names why;
  - new_version: a new version on the server is not mixed into the running
    one and is taken at the next start (engines with a service worker);
  - transfer: what a cold load sends over HTTPS, compressed, within 1.5 MB.
"""
import functools
import hashlib
import http.server
import json
import os
import shutil
import tempfile
import threading
import time
import traceback
import urllib.parse

import engines
import package
import serve

DONE = "kovan-cycling: script done"
FAILED = "kovan-cycling: script failed"
PHONE = (844, 390)
TRANSFER_GOAL = 1.5e6


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Server:
    """The page on a loopback port of its own: isolated (serve.py), plain
    (Python's own file server, as any static host) or over HTTPS."""

    def __init__(self, folder, kind="isolated"):
        self.folder = folder
        if kind == "plain":
            handler = functools.partial(QuietPlain, directory=folder)
            self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
            self.httpd.daemon_threads = True
        elif kind == "https":
            cert, key = serve.self_signed(os.path.join(tempfile.gettempdir(), "kc-test-cert"))
            self.httpd = serve.make_server(folder, cert=cert, key=key, quiet=True)
        else:
            self.httpd = serve.make_server(folder, quiet=True)
        self.scheme = "https" if kind == "https" else "http"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.base = f"{self.scheme}://127.0.0.1:{self.httpd.server_address[1]}/"

    def url(self, script=None, **query):
        q = dict(query)
        if script is not None:
            q["script"] = script
        return self.base + "index.html" + ("?" + urllib.parse.urlencode(q, quote_via=urllib.parse.quote) if q else "")

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietPlain(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def run_script(page, url, timeout=120):
    """Loads `url` (a script) and waits for its end; returns its dumps."""
    page.navigate(url)
    page.wait_line(lambda t: t.startswith(DONE) or t.startswith(FAILED), timeout)
    lines = [t for _, t in page.lines()]
    if any(t.startswith(FAILED) for t in lines):
        raise Failure("the script failed: " + "; ".join(t for t in lines if "script line" in t or "error" in t)[-600:])
    return [json.loads(t) for t in lines if t.startswith("{")]


def command(page, line):
    r = page.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, %s])" % json.dumps(line))
    check(r == 0, f"the page refused {line!r}")


def dump(page):
    start = len(page.lines())
    command(page, "dump")
    i = page.wait_line(lambda t: t.startswith("{"), 10, start)
    return json.loads(page.lines(i)[0][1])


def wait_dump(page, pred, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        d = dump(page)
        if pred(d):
            return d
        if time.monotonic() > deadline:
            raise Failure(f"{what} (scene {d['scene']!r}, time scale {d['time_scale']})")
        page.pause(0.1)


def persist(page, line):
    """Runs a `set` command and waits until the browser's storage has it."""
    before = page.evaluate("Module.kcPersisted")
    command(page, line)
    page.wait_js(f"Module.kcPersisted > {before}", 10, f"{line!r} was not copied to the browser's storage")


class NotStarted(Exception):
    """The page never drew its first frame: the engine, not the case, is tried again."""


def wait_started(page, timeout=60):
    try:
        page.wait_js("!!(window.Module && Module.kcLoop && window.kcFirstFrameMs)", timeout, "the game did not start")
    except TimeoutError as ex:
        raise NotStarted(str(ex)) from None


def kept_js(version):
    """JavaScript: whether the page's worker keeps `version` whole."""
    return (f"caches.open('kovan-cycling-' + {json.dumps(version)}).then(c => c.match('version.json'))"
            ".then(r => !!r)")


def wait_kept(page, version, timeout=60):
    page.wait_js("navigator.serviceWorker.getRegistration().then(r => !!(r && (r.active || r.waiting || r.installing)))",
                 20, "no service worker was registered")
    try:
        page.wait_js(kept_js(version), timeout, f"version {version} was not kept")
    except TimeoutError as ex:
        raise Failure(f"{ex} (the page's worker: {page.evaluate('window.kcWorker')})")


# Records the phone's buzzes (navigator.vibrate) before the page's scripts run.
BUZZ_STUB = "window.kcBuzz = []; navigator.vibrate = (p) => { window.kcBuzz.push(p); return true; };"


class EngineCases:
    def __init__(self, web, out, engine_name):
        self.web, self.out, self.engine_name = web, out, engine_name

    def shot(self, page, name):
        path = os.path.join(self.out, f"{self.engine_name}_{name}.png")
        page.screenshot(path)
        return path

    # --- the cases -----------------------------------------------------------

    def case_phone_flow(self, e):
        srv = Server(self.web, "plain")
        p = e.new_page()
        try:
            p.viewport(*PHONE, touch=True)
            stubbed = self.stub_buzz(e, p)
            # Sound on (a fresh profile): the first crash buzzes; then sound
            # off, a restart and a second crash, which must not.
            script = ('dump\nuntil scene "Homepage" 30\ndump\nclick select_lvl.play\nuntil scene "Help" 5\n'
                      'click HelpPage.close\nuntil scene "wait" 5\nuntil scene "1" 15\nwait 2\ntap\nframes 6\ndump\n'
                      'wait 2\nspawn Cone -4.6 -3.05\nuntil state.Coin_Genrator.deadValue 1 4\ndump\n'
                      'until state.Coin_Genrator.watch_video.active true 4\nclick Coin_Genrator.WatchVideo\nwait 1.5\n'
                      'ads close\nuntil state.Coin_Genrator.game_over.active true 10\nwait 0.5\ndump\n')
            dumps = run_script(p, srv.url(script, seed="3"))
            loading, home, ride, crash, over = dumps
            check(p.evaluate("window.kcBuild") == "nothreads" and p.evaluate("crossOriginIsolated") is False,
                  f"a plain server gave the build {p.evaluate('window.kcBuild')!r}")
            check(loading["scene"] == "startup" and home["scene"] == "Homepage", "no loading screen, then home screen")
            check(ride["state"]["Hanuman_jump"]["instance"]["velocity"][1] > 0, "a tap did not make the rider jump")
            check(crash["state"]["Coin_Genrator"]["deadValue"] == 1, "no crash on the cone")
            check(over["state"]["Coin_Genrator"]["game_over"]["active"] is True, "no game-over panel")
            p.pause(0.5)
            self.shot(p, "phone_game_over")
            bad = [t for _, t in p.lines() if "cannot decode the sound" in t]
            check(not bad, "sounds of the page do not decode: " + "; ".join(bad))
            buzz_on = p.evaluate("window.kcBuzz ? kcBuzz.length : -1")
            # The shop from the home screen.
            command(p, "click major_distance.home")
            wait_dump(p, lambda d: d["scene"] == "Homepage", 20, "game over's home button did not lead home")
            command(p, "set stored_coins 2600")
            command(p, "click Upgrade.Upgrade_click")
            p.pause(0.6)
            before = dump(p)["settings"]
            command(p, "click upgradeController.clickOnButton(1)")
            p.pause(0.3)
            after = dump(p)["settings"]
            check(after.get("stored_coins", 0) < before.get("stored_coins", 0), "buying a level spent no coins")
            self.shot(p, "phone_shop")
            # Sound off: a crash is silent and does not buzz.
            script = ('set sound 1\nset HelpCounter 2\nwait 2\nspawn Cone -4.6 -3.05\n'
                      'until state.Coin_Genrator.deadValue 1 4\nwait 0.5\ndump\n')
            self.stub_buzz(e, p)
            run_script(p, srv.url(script, scene="1", seed="4"))
            buzz_off = p.evaluate("window.kcBuzz ? kcBuzz.length : -1")
            if stubbed:
                check(buzz_on == 1, f"a crash with sound on buzzed {buzz_on} times, not once")
                check(buzz_off == 0, f"a crash with sound off buzzed {buzz_off} times")
                print(f"    buzz: 1 with sound on, 0 with sound off")
            else:
                print("    buzz: not checked (no way to stub navigator.vibrate before the page here)")
        finally:
            e.close_page(p)
            srv.stop()

    def stub_buzz(self, e, p):
        """Has every new document of the page record its buzzes; False where the engine cannot."""
        if e.name == "chromium":
            p.p.send("Page.addScriptToEvaluateOnNewDocument", {"source": BUZZ_STUB})
            return True
        if e.name == "firefox":
            if not getattr(p, "buzz_stubbed", False):
                e.s.send("script.addPreloadScript", {"functionDeclaration": "() => { %s }" % BUZZ_STUB,
                                                     "contexts": [p.context]})
                p.buzz_stubbed = True
            return True
        return False

    def case_touch_back_sound(self, e):
        srv = Server(self.web, "isolated")
        p = e.new_page()
        try:
            p.viewport(*PHONE, touch=True)
            p.navigate(srv.url(scene="1", seed="5"))
            wait_started(p)
            audio = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')"
            check(p.evaluate(audio) in ("suspended", "none"), f"sound ran before any gesture: {p.evaluate(audio)}")
            w, h = PHONE
            if e.name != "webkit":  # WebKitGTK here has no touch events: its taps are clicks
                p.touch_start(w / 2, h / 2)
                p.pause(0.3)
                check(p.evaluate("window.kcSoundAskedBy || null") is None, "a touch's start asked for sound")
                check(p.evaluate(audio) != "running", "sound started on a touch's start")
                p.touch_end()
            else:
                p.tap(w / 2, h / 2)
            p.pause(0.5)
            # Running (chromium: a resume asked for earlier is granted at the
            # gesture), or at least asked for at the touch's end (an engine
            # with no sound device here keeps its context suspended).
            asked = p.evaluate("window.kcSoundAskedBy || null")
            state = p.evaluate(audio)
            check(state == "running" or asked in ("touchend", "pointerup", "mouseup", "click"),
                  f"the first tap's end did not start the sound (context {state}, asked by {asked})")
            if e.name == "chromium":
                check(state == "running", f"the sound is {state} after the first tap")
            print(f"    sound: audio context {state} after the first tap's end" + (f" (asked by {asked})" if asked else ""))
            check(p.evaluate("getComputedStyle(document.getElementById('start')).display") == "none",
                  "\"Tap to start\" stayed after a tap")
            p.pause(2.5)
            d = dump(p)
            check(d["scene"] == "1" and d["time_scale"] == 1, "the ride does not run after the first tap")
            p.tap(w * 0.6, h * 0.5)
            p.pause(0.15)
            hj = dump(p)["state"]["Hanuman_jump"]
            check(hj["fingercount"] == 1 and hj["instance"]["velocity"][1] > 0, f"a tap did not jump: {hj['fingercount']}")
            has_lock = p.evaluate("'wakeLock' in navigator")
            if has_lock:
                p.wait_js("window.kcAwake === true", 5, "no wake lock during the ride "
                          f"({p.evaluate('window.kcAwakeRefused || null')})")
            # The back gesture: the game's back key pauses the ride; the page stays.
            href = p.evaluate("location.href")
            p.back()
            p.wait_js("(window.kcBacks || 0) >= 1", 5, "the back gesture did not reach the game")
            d = wait_dump(p, lambda d: d["time_scale"] == 0, 5, "the back gesture did not pause the ride")
            check(p.evaluate("location.href") == href and d["scene"] == "1", "the back gesture left the page")
            if has_lock:
                p.wait_js("window.kcAwake === false", 5, "the wake lock stayed while paused")
            self.shot(p, "phone_back_paused")
            p.back()
            p.wait_js("(window.kcBacks || 0) >= 2", 5, "a second back gesture did not reach the game")
            check(p.evaluate("location.href") == href and p.evaluate("!!window.kcFirstFrameMs"),
                  "a second back gesture left the page")
            print(f"    wake lock: {'held in the ride, let go on pause' if has_lock else 'no Screen Wake Lock here'}")
        finally:
            e.close_page(p)
            srv.stop()

    def case_offline(self, e):
        srv = Server(self.web, "isolated")
        p = e.new_page()
        try:
            p.viewport(*PHONE, touch=True)
            p.navigate(srv.url(scene="Homepage"))
            wait_started(p)
            if p.evaluate("'serviceWorker' in navigator") is not True:
                raise Failure("no service worker in this engine")
            wait_kept(p, p.evaluate("window.kcVersion"))
            m = p.evaluate("fetch('manifest.webmanifest').then(r => r.json())")
            for k, v in (("display", "fullscreen"), ("orientation", "landscape"), ("name", "Kovan Cycling")):
                check(m.get(k) == v, f"the manifest's {k} is {m.get(k)!r}")
            check(m.get("theme_color", "").startswith("#") and m.get("start_url"), "no theme colour or start address")
            sizes = p.evaluate("""Promise.all(%s.map(i => new Promise(ok => { const im = new Image();
                im.onload = () => ok([i.sizes, i.purpose, im.naturalWidth + 'x' + im.naturalHeight]);
                im.onerror = () => ok([i.sizes, i.purpose, 'failed']); im.src = i.src; })))""" % json.dumps(m["icons"]))
            check(all(s == got for s, _, got in sizes), f"icons not at their sizes: {sizes}")
            check({(s, pur) for s, pur, _ in sizes} >= {("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")},
                  f"icons: {sizes}")
            persist(p, "set stored_coins 777")
            srv.stop()
            # The player's own page (a script plays on a store of its own).
            p.navigate(srv.url(scene="1", seed="2"))
            wait_started(p)
            check(p.evaluate("!!navigator.serviceWorker.controller"), "the offline page is not the worker's")
            w, h = PHONE
            p.tap(w / 2, h / 2)
            p.pause(2.5)
            d = dump(p)
            check(d["scene"] == "1" and d["state"]["major_distance"]["start"] > 0, "no ride played offline")
            check(d["settings"].get("stored_coins") == 777, f"offline the coins are {d['settings'].get('stored_coins')}")
            self.shot(p, "phone_offline")
            print(f"    offline: ride to {d['state']['major_distance']['start']} m, coins kept; build {p.evaluate('window.kcBuild')}")
        finally:
            e.close_page(p)

    def case_instant_close(self, e):
        """Coins written by a command and the page reloaded in the same task are
        there at the next load (the settings journal beside IndexedDB)."""
        srv = Server(self.web, "plain")
        p = e.new_page()
        try:
            p.viewport(*PHONE, touch=True)
            p.navigate(srv.url(scene="Homepage"))
            wait_started(p)
            r = p.evaluate("(() => { const r = Module.ccall('kc_command', 'number', ['number', 'string'], "
                           "[Module.kcLoop, 'set stored_coins 4242']); window.kcOldPage = true; location.reload(); "
                           "return r; })()")
            check(r == 0, "the page refused the coins")
            p.wait_js("!window.kcOldPage && !!(window.Module && Module.kcLoop && window.kcFirstFrameMs)", 60,
                      "the reloaded page did not start")
            coins = dump(p)["settings"].get("stored_coins")
            check(coins == 4242, f"after an instant reload the coins are {coins}, not 4242")
            print(f"    coins kept through an instant reload; build {p.evaluate('window.kcBuild')}")
        finally:
            e.close_page(p)
            srv.stop()

    def case_builds(self, e):
        srv = Server(self.web, "isolated")
        p = e.new_page()
        try:
            p.navigate(srv.url(scene="Homepage"))
            wait_started(p)
            shared = p.evaluate("crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined'")
            first = p.evaluate("window.kcBuild")
            check(first == ("threads" if shared else "nothreads"), f"an isolated page chose {first}")
            persist(p, "set stored_coins 4242")
            other = "0" if shared else None
            if other is not None:
                p.navigate(srv.url(scene="Homepage", threads=other))
                wait_started(p)
                check(p.evaluate("window.kcBuild") == "nothreads", "threads=0 did not give the build without threads")
                coins = dump(p)["settings"].get("stored_coins")
                check(coins == 4242, f"the build without threads read {coins} coins, not the threaded build's 4242")
            else:
                # Isolated but without shared memory (WebKitGTK): asked for
                # threads, the page says so.
                p.navigate(srv.url(threads="1"))
                p.wait_js("window.kcRefused", 10, "no message when threads cannot run")
                text = p.evaluate("document.getElementById('message').innerText")
                check("shared memory" in text, f"the message does not name the cause: {text!r}")
                self.shot(p, "no_shared_memory")
            plain = Server(self.web, "plain")
            try:
                p.navigate(plain.url(threads="1"))
                p.wait_js("window.kcRefused", 10, "no message when threads are asked on a plain server")
                text = p.evaluate("document.getElementById('message').innerText")
                check("not cross-origin isolated" in text, f"the message does not name the cause: {text!r}")
            finally:
                plain.stop()
            print(f"    isolated page: {first}" + ("; the other build read its saves" if other else
                                                 "; threads=1 names the missing shared memory"))
        finally:
            e.close_page(p)
            srv.stop()

    def case_new_version(self, e):
        with tempfile.TemporaryDirectory() as tmp:
            v1, v2 = os.path.join(tmp, "v1"), os.path.join(tmp, "v2")
            shutil.copytree(self.web, v1)
            shutil.copytree(self.web, v2)
            page_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "web")
            ver2 = package.finish(v2, page_dir, note="a new version")[0]
            ver1 = open(os.path.join(v1, "index.html")).read().split('name="kc-version" content="', 1)[1].split('"')[0]
            srv = Server(v1, "isolated")
            p = e.new_page()
            try:
                p.navigate(srv.url(scene="Homepage"))
                wait_started(p)
                wait_kept(p, ver1)
                # The server now has version 2: the start after it is still
                # version 1, whole, while version 2 is kept beside it.
                srv.httpd.RequestHandlerClass.keywords["directory"] = v2
                p.navigate(srv.url(scene="Homepage"))
                wait_started(p)
                check(p.evaluate("!!navigator.serviceWorker.controller"), "the second visit is not the worker's")
                check(p.evaluate("window.kcVersion") == ver1, "version 2 came while version 1 was the one kept")
                self.same_version(p, v1, "the page of version 1")
                wait_kept(p, ver2)
                # The next start takes it.
                p.navigate(srv.url(scene="Homepage"))
                wait_started(p)
                check(p.evaluate("window.kcVersion") == ver2, "the next start did not take version 2")
                self.same_version(p, v2, "the page of version 2")
                print(f"    {ver1} played whole while {ver2} was kept; the next start took {ver2}")
            finally:
                e.close_page(p)
                srv.stop()

    @staticmethod
    def same_version(p, folder, what):
        """The page and every file it asks for as its version's (through its
        worker) are the ones of `folder`."""
        with open(os.path.join(folder, "version.json")) as f:
            listed = json.load(f)
        check(p.evaluate("window.kcVersion") == listed["version"], f"{what}: the page is not of {folder}")
        build = "kovan-cycling.js" if p.evaluate("window.kcBuild") == "threads" else "kovan-cycling-nothreads.js"
        names = ["page.js", "kovan-cycling.data.js", "kovan-cycling.data", build, build.replace(".js", ".wasm")]
        digest = ("n => fetch(n + '?v=' + window.kcVersion).then(r => r.arrayBuffer())"
                  ".then(b => crypto.subtle.digest('SHA-256', b))"
                  ".then(h => Array.from(new Uint8Array(h), x => x.toString(16).padStart(2, '0')).join(''))")
        got = p.evaluate(f"Promise.all({json.dumps(names)}.map({digest}))")
        for name, sha in zip(names, got):
            check(sha == listed["files"][name]["sha256"], f"{what}: {name} is not its version's")

    def case_transfer(self, e):
        srv = Server(self.web, "https")
        p = e.new_page()
        try:
            p.navigate(srv.url(scene="Homepage", sw="0"))
            wait_started(p)
            p.pause(1.0)
            entries = p.evaluate("""performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
                .map(r => [r.name.split('?')[0].split('/').pop(), r.transferSize, r.encodedBodySize, r.decodedBodySize])""")
            # Transfer size 0: from the browser's cache (the threads' workers
            # load one script each), no bytes moved.
            files = {n: (t, enc, dec) for n, t, enc, dec in entries if n and t > 0}
            check(files, f"{e.name} reports no transfer sizes")
            body = sum(enc for _, enc, _ in files.values())
            over = sum(t for t, _, _ in files.values())
            raw = sum(dec for _, _, dec in files.values())
            wasm = [n for n in files if n.endswith(".wasm")][0]
            check(files[wasm][1] < files[wasm][2] * 0.5, f"{wasm} came uncompressed: {files[wasm]}")
            print(f"    {e.name} over HTTPS, cold: {over / 1e6:.3f} MB over the wire ({body / 1e6:.3f} MB of bodies) "
                  f"for {raw / 1e6:.2f} MB of files; " + ", ".join(f"{n} {enc}" for n, (_, enc, _) in sorted(files.items())))
            check(over <= TRANSFER_GOAL, f"{over / 1e6:.2f} MB over the wire, more than {TRANSFER_GOAL / 1e6} MB")
        finally:
            e.close_page(p)
            srv.stop()

    # Which cases each engine runs, and what stands in where one cannot.
    CASES = {
        "chromium": ["phone_flow", "touch_back_sound", "offline", "instant_close", "builds", "new_version", "transfer"],
        "firefox": ["phone_flow", "touch_back_sound", "offline", "instant_close", "builds", "new_version", "transfer"],
        "webkit": ["phone_flow", "touch_back_sound", "offline", "instant_close", "builds", "new_version", "transfer"],
    }

    def run(self, only=None):
        """Runs this engine's cases; returns (passed, failed names, version)."""
        names = [n for n in self.CASES[self.engine_name] if not only or n in only or f"{self.engine_name}:{n}" in only]
        if not names:
            return 0, [], None
        failed, passed = [], 0
        start = time.monotonic()
        e = self.start_engine()
        version = e.version
        print(f"{version} started in {time.monotonic() - start:.1f} s", flush=True)
        try:
            for name in names:
                t = time.monotonic()
                for attempt in (1, 2, 3):
                    try:
                        getattr(self, "case_" + name)(e)
                        passed += 1
                        print(f"PASS {self.engine_name}:{name} ({time.monotonic() - t:.1f} s)", flush=True)
                        break
                    except (Failure, TimeoutError) as ex:  # what the page did: reported, the others still run
                        failed.append(f"{self.engine_name}:{name}")
                        print(f"FAIL {self.engine_name}:{name}: {ex}", flush=True)
                        self.close_pages(e)
                        break
                    except Exception:  # the driver or the browser failed (or never drew the page), not the case
                        detail = traceback.format_exc()
                        for line in getattr(e, "log_tail", lambda: [])():
                            print(f"    {self.engine_name} log: {line}", flush=True)
                        if attempt == 3:
                            failed.append(f"{self.engine_name}:{name}")
                            print(f"FAIL {self.engine_name}:{name}: {detail}", flush=True)
                            break
                        # A WebKit session sometimes dies on its own, or a page of
                        # it never draws: a new browser, and the case once more.
                        print(f"    {self.engine_name}:{name}: the driver failed ({detail.strip().splitlines()[-1][:200]}); "
                              "a new browser, the case again", flush=True)
                        try:
                            e.close()
                        except Exception:
                            pass
                        e = self.start_engine()
        finally:
            e.close()
        return passed, failed, version

    @staticmethod
    def close_pages(e):
        for pg in list(getattr(e, "pages", [])):
            try:
                e.close_page(pg)
            except Exception:
                pass

    def start_engine(self):
        if self.engine_name == "chromium":
            # Chromium's own rule for sound (it waits for a gesture), as on a phone.
            return engines.Chromium(extra_args=["--ignore-certificate-errors"], autoplay=False)
        return engines.ENGINES[self.engine_name]()
