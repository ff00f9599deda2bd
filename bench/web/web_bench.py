#!/usr/bin/python3
"""The browser build's benchmark rows, printed as Markdown table rows in the
format of kc-bench-suite (Measure | Configuration | Figure | Floor / peer |
Ratio | Goal | Met). Every figure is measured in this run:

  - a first visit, for each build the page picks: the page from the
    project's own server (kovan-services --web) over HTTPS, each load in a new
    headless chromium with a fresh profile (no HTTP cache, no code cache, no
    service worker; the service worker registers as on any first visit);
    - the bytes over the wire: counted at the socket by a relay between the
      browser and the server (bench/web/relay.py), from navigation until the
      connection is quiet after the first frame, the median of the loads;
    - navigation to the first drawn frame (the page notes performance.now()
      when the game's first frame is on the canvas), the median of the loads,
      with the stages the page marks on the way;
  - the build without threads against the one on threads: the CPU of a ride
    frame outside the software rasteriser, in pairs of rides;
  - ride frame CPU time: an autoplay ride in scene "1", seed 3, at 1280x720,
    paced at up to 60 frames a second, the same draw list each frame, measured
    the same way on both sides: CPU seconds (user + system, all threads) per
    frame presented. Browser: headless chromium drawing WebGL through ANGLE's
    OpenGL backend on the system's Mesa (llvmpipe, the native side's software
    GL; ANGLE reaches it through GLX on an Xvfb display of its own), every
    chromium process and that Xvfb counted (browser, renderer with the game's
    WebAssembly and its workers, GPU process, utilities), presents counted by
    the game's loop. Where the page's WebGL does not get llvmpipe, the row says
    so and measures chromium's SwiftShader instead. Native: the release build
    in a window under Xvfb with SDL's GLES2 renderer on Mesa's llvmpipe, the
    game's process and Xvfb counted (the page's compositing happens in
    chromium's GPU process, the window's in the X server), presents counted by
    the suite's present probe. Each side's GL renderer is read in the run (the
    page's WEBGL_debug_renderer_info, the probe's GL_RENDERER) and shown. The
    two run in pairs back to back, alternating which goes first; the figure is
    the median of the pairs' ratios, so load on the machine that moves a pair
    moves both sides;
  - the WebAssembly heap's peak over a long scripted ride (the bot riding,
    crashing and restarting for five minutes of game time) in a 1280x720
    canvas against the memory the page starts with (it must not have to
    grow), and over shorter rides in a phone's canvas (844x390 at three device
    pixels a point) and a 3840x2160 one, which show how the need grows with
    the canvas (pictures are drawn at its size).

Usage: web_bench.py --web build/web --native build/release/kovan-cycling [--services build/release/kovan-services]
                    [--loads N] [--page-only] [--seconds S] [--runs N] [--ride-seconds S]
                    [--ride-gl auto|mesa|swiftshader] [--ride-only]
Exit status 1 when a goal is not met.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import functools
import http.server

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402
import relay  # noqa: E402
from engines import Xvfb  # noqa: E402

CLK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLK  # utime + stime
        except (FileNotFoundError, ProcessLookupError, IndexError):
            pass
    return total


def process_tree(root):
    """The process and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(name))
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def row(measure, config, figure, peer, ratio, goal, met):
    """A table row; `met` None for a row without a goal of its own."""
    shown = "-" if met is None else ("yes" if met else "no")
    return f"| {measure} | {config} | {figure} | {peer} | {ratio} | {goal} | {shown} |"


TRANSFER_GOAL_MB = 1.5
FIRST_FRAME_GOAL_MS = 600


class OwnServer:
    """The page from the project's own server, kovan-services --web, over HTTPS
    on a loopback port of its own, for the time of a `with` block. The
    certificate is self-signed; the browser is told to trust its key
    (--ignore-certificate-errors-spki-list), so it treats the connection as a
    phone treats a server with a certificate it trusts: chromium keeps no
    HTTP cache for a connection with a certificate error, and each of the
    threads' workers would fetch the game's script again."""

    def __init__(self, binary, web):
        self.binary, self.web = binary, os.path.abspath(web)

    def __enter__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kc-bench-web-")
        cert, key = serve.self_signed(os.path.join(self.tmp.name, "cert"))
        pub = subprocess.run(["openssl", "x509", "-in", cert, "-pubkey", "-noout"], capture_output=True, check=True)
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=pub.stdout, capture_output=True,
                             check=True)
        self.spki = base64.b64encode(hashlib.sha256(der.stdout).digest()).decode()
        self.proc = subprocess.Popen([self.binary, "--listen", "127.0.0.1:0", "--web", self.web, "--data-dir",
                                      os.path.join(self.tmp.name, "data"), "--cert", cert, "--key", key, "--quiet"],
                                     stdout=subprocess.PIPE, text=True)
        m = re.search(r"listening on https://127\.0\.0\.1:(\d+)", self.proc.stdout.readline())
        if not m:
            self.__exit__()
            raise RuntimeError("kovan-services did not say where it listens")
        self.port = int(m.group(1))
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self.tmp.cleanup()


# The page's own requests: name, bytes moved (headers included; 0 from the
# browser's cache), body as sent, body decoded.
RESOURCES_JS = """performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
    .map(r => [r.name.split('?')[0].split('/').pop(), r.transferSize, r.encodedBodySize, r.decodedBodySize,
               r.responseEnd])"""
MARK_JS = "(performance.getEntriesByName(%s)[0] || {startTime: null}).startTime"


def cold_load(server, query):
    """A first visit: a new chromium with a fresh profile (no HTTP cache, no
    code cache, no service worker) opens the page through a relay that counts
    every byte at the socket. Returns what it measured: the first frame (ms
    from navigation start), its stages, the bytes by the first frame and in
    all (until 3 s without a byte after the first frame: the service worker's
    copy of the version included), the page's own requests."""
    with relay.Relay(("127.0.0.1", server.port)) as r:
        b = cdp.Browser(extra_args=[f"--ignore-certificate-errors-spki-list={server.spki}"])
        try:
            version = b.version()
            p = b.new_page()
            p.pump(1.0)  # the browser settled (its GPU process up), as one already open
            p.navigate(f"https://127.0.0.1:{r.port}/index.html?{query}")
            deadline = time.monotonic() + 60
            while not p.evaluate("!!window.kcFirstFrameMs"):
                if time.monotonic() > deadline:
                    raise RuntimeError("no first frame in 60 s: " + str(p.console[-5:]))
                p.pump(0.02)
            at_frame = r.counts()
            while r.idle_for() < 3.0 and time.monotonic() < deadline:
                p.pump(0.2)
            out = {"version": version, "at_frame": at_frame, "total": r.counts(),
                   "frame": p.evaluate("window.kcFirstFrameMs"), "build": p.evaluate("window.kcBuild"),
                   "worker": p.evaluate("window.kcWorker"), "resources": p.evaluate(RESOURCES_JS),
                   "run": p.evaluate(MARK_JS % "'kc-run'"), "main": p.evaluate(MARK_JS % "'kc-main'"),
                   "encoding": p.evaluate("fetch(location.href.split('?')[0].replace('index.html', '') + "
                                          "(window.kcBuild === 'threads' ? 'kovan-cycling.wasm' : "
                                          "'kovan-cycling-nothreads.wasm')).then(r => r.headers.get('Content-Encoding'))")}
        finally:
            b.close()
    return out


def page_rows(services, web, loads):
    """The rows of a first visit for each build the page picks: the bytes it
    moves and its first frame, over `loads` cold loads each."""
    rows, ok = [], True
    with OwnServer(services, web) as server:
        for build, query in (("on threads", "threads=1"), ("without threads", "threads=0")):
            runs = [cold_load(server, query) for _ in range(loads)]
            mid = sorted(runs, key=lambda x: x["total"][0])[len(runs) // 2]
            version = mid["version"]
            down = statistics.median(x["total"][0] for x in runs)
            up = statistics.median(x["total"][1] for x in runs)
            by_frame = statistics.median(x["at_frame"][0] for x in runs)
            moved = [e for e in mid["resources"] if e[0] and e[1] > 0]
            own = sum(e[1] for e in moved)
            raw = sum(e[3] for e in moved)
            by_name = {}
            for e in moved:
                by_name.setdefault(e[0], []).append(e[1])
            names = ", ".join(f"{n} {sum(t) / 1e3:.1f} kB" + (f" in {len(t)} requests" if len(t) > 1 else "")
                              for n, t in sorted(by_name.items()))
            met = down / 1e6 <= TRANSFER_GOAL_MB
            ok &= met
            common = (f"kovan-cycling's own server, kovan-services --web, over HTTPS on loopback (a self-signed "
                      f"certificate the browser is told to trust, as a phone trusts a real one; the WebAssembly came as "
                      f"Content-Encoding {mid['encoding']}); each load a new headless {version} with a fresh profile "
                      f"(no HTTP cache, no code cache, no service worker), {loads} loads, build picked by "
                      f"?{query} (the page said {mid['build']}), service worker {mid['worker']}")
            rows.append(row(f"Bytes over the wire, first visit, build {build}",
                            f"{common}; counted at the socket by a relay between the browser and the server (TLS "
                            f"records: headers and bodies), bytes the server sent, median of the loads "
                            f"({', '.join(f'{x[0] / 1e6:.3f}' for x in (y['total'] for y in runs))} MB), from "
                            f"navigation until 3 s without a byte after the first frame: {by_frame / 1e6:.2f} MB by "
                            f"the first frame, the rest the service worker keeping the version; {up / 1e3:.0f} kB "
                            f"the other way, {mid['total'][2]} connections; the page's own requests (Resource "
                            f"Timing, headers included): {names}; {(down - own) / 1e3:.0f} kB the workers' and the "
                            f"service worker's requests and TLS", f"{down / 1e6:.2f} MB",
                            f"{raw / 1e6:.2f} MB (the page's files' own sizes)", f"{down / raw:.2f}x",
                            f"<= {TRANSFER_GOAL_MB} MB", met))
            frames = [x["frame"] for x in runs]
            med = statistics.median(frames)

            def stage(key):
                vals = [x[key] for x in runs if x[key] is not None]
                return f"{statistics.median(vals):.0f}" if vals else "?"

            def wasm_end(x):
                return max((e[4] for e in x["resources"] if e[0].endswith(".wasm")), default=0)

            met = med <= FIRST_FRAME_GOAL_MS
            ok &= met
            rows.append(row(f"Navigation to first drawn frame, cold, median, build {build}",
                            f"{common}; from navigation start to the game's first frame on the canvas (the page "
                            f"notes performance.now() then), SwiftShader WebGL; loads "
                            f"{', '.join(f'{v:.0f}' for v in frames)} ms; medians of the stages: WebAssembly "
                            f"received by {statistics.median(wasm_end(x) for x in runs):.0f} ms, compiled with "
                            f"the content and the workers ready by {stage('run')} ms, main() started at "
                            f"{stage('main')} ms", f"{med:.0f} ms", f"{min(frames):.0f} ms (fastest load)", "-",
                            f"<= {FIRST_FRAME_GOAL_MS} ms", met))
    return rows, ok


def process_kind(pid):
    """What a chromium process does, from its command line (the browser itself
    has no --type; chromium rewrites its children's command lines into one
    string, so the switch is searched for, not split out)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            cmd = f.read().replace(b"\0", b" ")
    except (FileNotFoundError, ProcessLookupError):
        return "gone"
    m = re.search(rb"--type=(\S+)", cmd)
    if not m:
        return "browser"
    kind = m.group(1).decode()
    if kind == "utility":
        u = re.search(rb"--utility-sub-type=(\S+)", cmd)
        if u:
            return "utility " + u.group(1).decode().rsplit(".", 1)[-1]
    return kind


# The parts a frame's CPU time is split into; RASTER names the software
# rasteriser's worker threads on each side (a phone's GPU does their work).
RASTER = "rasteriser workers"

# The size of the present probe's shared ProbeData (bench/suite/ProbeData.h):
# first present time and presents (two 64-bit counts), GL_RENDERER, then the
# SDL renderer's name.
PROBE_SIZE = 16 + 128 + 32


def thread_cpu(pids, part_of):
    """CPU seconds by part: part_of(pid, thread name) names the part of each thread."""
    out = {}
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except (FileNotFoundError, ProcessLookupError):
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as f:
                    st = f.read()
            except (FileNotFoundError, ProcessLookupError):
                continue
            name = st[st.index("(") + 1:st.rindex(")")]
            fields = st.rsplit(")", 1)[1].split()
            part = part_of(pid, name)
            out[part] = out.get(part, 0.0) + (int(fields[11]) + int(fields[12])) / CLK
    return out


def per_frame(c0, c1, frames):
    return {k: (c1.get(k, 0.0) - c0.get(k, 0.0)) / frames * 1000 for k in c1}


def browser_part(kinds, xvfb_pid=None):
    def part(pid, name):
        if pid == xvfb_pid:
            return "Xvfb"
        kind = kinds.get(pid) or process_kind(pid)
        kinds[pid] = kind
        if kind == "gpu-process":
            # SwiftShader's scheduler names its workers Thread<00>, Thread<01>, ...;
            # Mesa's llvmpipe names its own llvmpipe-0, llvmpipe-1, ...
            return RASTER if name.startswith("Thread<") or name.startswith("llvmpipe-") else "GPU process"
        if kind == "renderer":
            return "page"
        return "browser and utilities"
    return part


def native_part(game_pid):
    def part(pid, name):
        if pid != game_pid:
            return "Xvfb"
        return RASTER if name.startswith("llvmpipe-") else "game"
    return part


# The environment both sides' Mesa gets: its software driver, llvmpipe, even
# where a GPU would be found.
MESA_ENV = {"LIBGL_ALWAYS_SOFTWARE": "1", "GALLIUM_DRIVER": "llvmpipe"}

# The game canvas's renderer, from the page's own WebGL context.
CANVAS_RENDERER_JS = cdp.renderer_js("Module.canvas")


def ride_browser(gl, display):
    """A headless chromium drawing WebGL with `gl` ("mesa" through the X
    display `display`, or "swiftshader"), not slowed down in the background."""
    env = None
    if gl == "mesa":
        env = dict(os.environ, DISPLAY=display, **MESA_ENV)
    return cdp.Browser(extra_args=["--disable-renderer-backgrounding", "--disable-background-timer-throttling"],
                       gl=gl, env=env)


def browser_gl():
    """Which software GL the browser's ride draws with: "mesa" when the page's
    WebGL gets Mesa's llvmpipe here (the native window's rasteriser), else
    "swiftshader"; and the renderer the Mesa attempt reported."""
    try:
        with Xvfb("1280x720x24") as x:
            b = ride_browser("mesa", x.display)
            try:
                got = b.new_page().evaluate(cdp.renderer_js())
            finally:
                b.close()
    except (RuntimeError, OSError, TimeoutError) as e:
        got = f"failed: {e}"
    return ("mesa" if "llvmpipe" in str(got) else "swiftshader"), got


def browser_ride(base, seconds, seed, gl):
    """CPU time per presented frame of the page: every thread of every chromium
    process (the page's renderer with the game's WebAssembly, its workers and
    JavaScript; the GPU process running WebGL through ANGLE and compositing the
    page, the software rasteriser's workers apart; the browser and its
    utilities) and, drawing through Mesa, of the X server ANGLE's GLX talks to,
    over the frames the game presented to the canvas meanwhile; the frames; the
    renderer of the game's canvas; and its setup (CANVAS_SETUP_JS)."""
    if gl == "mesa":
        with Xvfb("1280x720x24") as x:
            return _browser_ride(base, seconds, seed, ride_browser(gl, x.display), x.pid)
    return _browser_ride(base, seconds, seed, ride_browser(gl, None), None)


# What the game's canvas got: its WebGL context's attributes, whether it is
# WebGL 2, its size and its CSS box in device pixels.
CANVAS_SETUP_JS = """(() => {
  const c = Module.canvas, g = Module.ctx || c.getContext('webgl');
  return {attrs: g.getContextAttributes(), webgl2: typeof WebGL2RenderingContext !== 'undefined' &&
          g instanceof WebGL2RenderingContext, size: [c.width, c.height],
          css: [Math.round(c.clientWidth * devicePixelRatio), Math.round(c.clientHeight * devicePixelRatio)]};
})()"""


def _browser_ride(base, seconds, seed, b, xvfb_pid, query=""):
    """The game's ride in the browser `b`: (CPU ms per frame by part, frames,
    renderer, the canvas's setup)."""
    return _page_ride(base + f"?scene=1&seed={seed}&autoplay{query}", seconds, b, xvfb_pid,
                      "!!(window.Module && Module.kcLoop && window.kcFirstFrameMs)", "Module._kc_presents(Module.kcLoop)",
                      CANVAS_RENDERER_JS, CANVAS_SETUP_JS)


def bare_ride(url, setup, seconds, gl):
    """The floor of the browser's ride: the bare canvas page (bare-canvas.html
    at `url`) with the game canvas's context attributes and WebGL version, in
    the same browser and GL, its frames counted by the page."""
    query = f"?attrs={urllib.parse.quote(json.dumps(setup['attrs']))}&webgl={2 if setup['webgl2'] else 1}"
    ready, frames = "window.kcBareFrames > 0", "window.kcBareFrames"
    renderer = cdp.renderer_js("window.kcBareCanvas")
    if gl == "mesa":
        with Xvfb("1280x720x24") as x:
            return _page_ride(url + query, seconds, ride_browser(gl, x.display), x.pid, ready, frames, renderer, None)
    return _page_ride(url + query, seconds, ride_browser(gl, None), None, ready, frames, renderer, None)


def _page_ride(url, seconds, b, xvfb_pid, ready_js, presents_js, renderer_js, setup_js):
    try:
        p = b.new_page()
        p.viewport(1280, 720)  # the native window's size: the same pictures at the same sizes
        p.navigate(url)
        deadline = time.monotonic() + 30
        while not p.evaluate(ready_js):
            if time.monotonic() > deadline:
                raise RuntimeError("the ride did not start in the page")
            p.pump(0.1)
        p.pump(2.0)  # past the first scene's preparation, as the native side waits

        def presents():
            return p.evaluate(presents_js)

        renderer = p.evaluate(renderer_js)
        setup = p.evaluate(setup_js) if setup_js else None
        pids = process_tree(b.proc.pid) + ([xvfb_pid] if xvfb_pid else [])
        part = browser_part({}, xvfb_pid)
        f0, c0 = presents(), thread_cpu(pids, part)
        p.pump(seconds)
        f1, c1 = presents(), thread_cpu(pids, part)
    finally:
        b.close()
    frames = max(int(f1 - f0), 1)
    return per_frame(c0, c1, frames), frames, renderer, setup


def native_ride(native, probe, seconds, seed):
    """CPU time per presented frame of the native window build: every thread of
    the game's process (Mesa's llvmpipe workers apart) and of the X server it
    presents to (Xvfb copies each frame into its screen; the page's compositing
    is in chromium's GPU process, counted on that side), over the presents
    counted by the suite's probe; the frames; and the GL renderer the probe saw."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="opengles2", **MESA_ENV)
    with tempfile.TemporaryDirectory() as tmp:
        probe_file = os.path.join(tmp, "probe")
        with open(probe_file, "wb") as f:
            f.write(bytes(PROBE_SIZE))
        env.update(LD_PRELOAD=probe, KC_PROBE_FILE=probe_file)

        def probe_data():
            with open(probe_file, "rb") as f:
                data = f.read(PROBE_SIZE)
            return struct.unpack("<QQ", data[:16])[1], data[16:].split(b"\0", 1)[0].decode(errors="replace")

        with Xvfb("1280x720x24") as xvfb:
            env["DISPLAY"] = xvfb.display
            # SDL turns SIGINT into a quit only where SIGINT is not ignored, and a
            # bench started in the background of a shell inherits it ignored.
            game = subprocess.Popen([native, "--scene", "1", "--seed", str(seed), "--autoplay", "--data-dir", tmp],
                                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
            time.sleep(3.0)  # past start-up and the first scene's preparation
            part = native_part(game.pid)
            f0, c0 = probe_data()[0], thread_cpu([game.pid, xvfb.pid], part)
            time.sleep(seconds)
            (f1, renderer), c1 = probe_data(), thread_cpu([game.pid, xvfb.pid], part)
            game.send_signal(signal.SIGINT)
            _, err = game.communicate(timeout=30)
    if f1 <= f0:
        raise RuntimeError("the native window presented no frames: " + err.decode(errors="replace")[-300:])
    return per_frame(c0, c1, f1 - f0), f1 - f0, renderer or "no GL context"


def threads_against_none(base, seconds, pairs):
    """A row: the CPU of a ride frame outside the software rasteriser (the
    page, its workers, the GPU process's own work, the browser), the build
    without threads against the one on threads, in pairs of rides on
    SwiftShader, alternating the first."""
    runs = {"1": [], "0": []}
    for i in range(pairs):
        for t in (("1", "0") if i % 2 == 0 else ("0", "1")):
            w = _browser_ride(base, seconds, 3, ride_browser("swiftshader", None), None, f"&threads={t}&sw=0")
            runs[t].append(w[0])
    outside = {t: [sum(v for k, v in r.items() if k != RASTER) for r in rs] for t, rs in runs.items()}
    ratios = [n / t for n, t in zip(outside["0"], outside["1"]) if t > 0]
    ratio = statistics.median(ratios)
    return row("Ride frame CPU outside the rasteriser, build without threads against the build on threads",
               f"autoplay in scene \"1\", seed 3, 1280x720, {pairs} pairs of {seconds:.0f} s rides in headless chromium "
               f"(SwiftShader), alternating the first; ratios {', '.join(f'{r:.2f}' for r in ratios)}; without "
               f"threads ({parts_text(runs['0'])}), on threads ({parts_text(runs['1'])})",
               f"{statistics.median(outside['0']):.2f} ms", f"{statistics.median(outside['1']):.2f} ms (on threads)",
               f"{ratio:.2f}x", "-", None)


# Records the gaps between the page's animation frames, with the scene of each.
FRAME_GAPS_JS = """(() => { window.kcGaps = []; let last = performance.now();
  const f = (t) => { kcGaps.push([t - last, window.kcScene]); last = t; requestAnimationFrame(f); };
  requestAnimationFrame(f); return 1; })()"""


def scene_change_gaps(base, pairs):
    """A row: the longest gap between animation frames when the slideshow
    hands over to the ride (the ride's first pictures decoded, its texts
    made), each build, in pairs of fresh page loads at 1280x720."""
    worst = {"1": [], "0": []}
    for i in range(pairs):
        for t in (("1", "0") if i % 2 == 0 else ("0", "1")):
            b = cdp.Browser(extra_args=["--disable-renderer-backgrounding", "--disable-background-timer-throttling"])
            try:
                p = b.new_page()
                p.viewport(1280, 720)
                p.navigate(base + f"?scene=wait&seed=3&autoplay&threads={t}&sw=0")
                deadline = time.monotonic() + 60
                while not p.evaluate("!!window.kcFirstFrameMs"):
                    if time.monotonic() > deadline:
                        raise RuntimeError("the slideshow did not start")
                    p.pump(0.05)
                p.evaluate(FRAME_GAPS_JS)
                while p.evaluate("window.kcScene") != "1":
                    if time.monotonic() > deadline:
                        raise RuntimeError("the ride did not start")
                    p.pump(0.05)
                p.pump(2.0)
                gaps = p.evaluate("kcGaps")
            finally:
                b.close()
            first = next(k for k, (_, scene) in enumerate(gaps) if scene == "1")
            worst[t].append(max(g for g, _ in gaps[max(0, first - 2):first + 90]))
    med = {t: statistics.median(v) for t, v in worst.items()}
    return row("Longest frame as the ride's scene starts, build without threads against the build on threads",
               f"the gaps between animation frames from two frames before the scene \"1\" to 1.5 s into it, the "
               f"slideshow handing over with the bot playing, {pairs} pairs of fresh loads in headless chromium "
               f"(SwiftShader) at 1280x720; without threads {', '.join(f'{v:.0f}' for v in worst['0'])} ms, on threads "
               f"{', '.join(f'{v:.0f}' for v in worst['1'])} ms (a frame is 16.7 ms)",
               f"{med['0']:.0f} ms", f"{med['1']:.0f} ms (on threads)", f"{med['0'] / med['1']:.2f}x", "-", None)


def long_ride_memory(base, seconds, seed, width, height, scale):
    """The WebAssembly heap's peak over a scripted ride of `seconds` of game
    time from the loading screen with the bot playing (the home screen, help,
    rides, crashes, game overs, restarts) in a canvas of width x height CSS
    pixels at `scale` device pixels each; and the memory's size at the end."""
    b = cdp.Browser()
    try:
        p = b.new_page()
        p.viewport(width, height, scale=scale)
        p.navigate(base + f"?seed={seed}&autoplay&script=" + urllib.parse.quote(f"wait {seconds}\ndump\n"))
        p.wait_console(lambda t: t.startswith("kovan-cycling: script done") or t.startswith("kovan-cycling: script failed"),
                       600)
        dumps = [json.loads(t) for _, t in p.console if t.startswith("{")]
        top = p.evaluate("Module._kc_memory_top()")
        size = p.evaluate("Module._kc_memory_size()")
        canvas = p.evaluate("[Module.canvas.width, Module.canvas.height]")
    finally:
        b.close()
    if not dumps:
        raise RuntimeError("the long ride printed no dump")
    return top, size, dumps[-1]["frame"], canvas


def setup_text(setup):
    """The game canvas's setup in words: its context attributes, and its size
    against its CSS box in device pixels (equal: the browser composites it
    without scaling)."""
    at = ", ".join(f"{k} {str(v).lower()}" for k, v in sorted(setup["attrs"].items()))
    size, css = "x".join(map(str, setup["size"])), "x".join(map(str, setup["css"]))
    fit = "equal to its CSS box" if setup["size"] == setup["css"] else f"against a CSS box of {css} device pixels"
    return f"WebGL {2 if setup['webgl2'] else 1} ({at}), canvas {size} {fit}"


def floor_row(pairs, floors, setups):
    """A row: the browser's ride frame less a bare canvas's frame (the same
    browser compositing a WebGL canvas of the game's, cleared each frame),
    against the native frame; the median over the runs."""
    total = [sum(d.values()) for d in floors]
    above = [sum(w.values()) - t for (w, _), t in zip(pairs, total)]
    ratios = [x / sum(n.values()) for x, (_, n) in zip(above, pairs) if sum(n.values()) > 0]
    return row("Ride frame CPU time above a bare WebGL canvas's, browser against native",
               f"the same runs; each browser ride followed by one of bench/web/bare-canvas.html in the same browser "
               f"and GL: a canvas in the game's place, made with the game canvas's setup ({' / '.join(sorted(setups))}), "
               f"cleared to a new colour each animation frame, so the browser composites a new frame each time; "
               f"its frame {statistics.median(total):.2f} ms ({parts_text(floors)}); the browser's ride less it, "
               f"against native; ratios {', '.join(f'{r:.2f}' for r in ratios)}",
               f"{statistics.median(above):.2f} ms", f"{statistics.median(sum(n.values()) for _, n in pairs):.2f} ms "
               f"(native)", f"{statistics.median(ratios):.2f}x", "-", None)


def paired(pairs, parts=None):
    """The median of the pairs' ratios of the parts `parts` names (all when
    None), each side's median and the ratios themselves."""
    def total(d):
        return sum(v for k, v in d.items() if parts is None or k in parts(d))
    ratios = [total(w) / total(n) for w, n in pairs if total(n) > 0]
    return (statistics.median(ratios) if ratios else float("inf"), statistics.median(total(w) for w, _ in pairs),
            statistics.median(total(n) for _, n in pairs), ratios)


def parts_text(runs):
    keys = sorted({k for r in runs for k in r}, key=lambda k: -statistics.median(r.get(k, 0.0) for r in runs))
    return ", ".join(f"{k} {statistics.median(r.get(k, 0.0) for r in runs):.1f}" for k in keys)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default="build/web")
    ap.add_argument("--native", default="build/release/kovan-cycling")
    ap.add_argument("--services", default="build/release/kovan-services",
                    help="the project's server, which serves the page for the first-visit rows")
    ap.add_argument("--probe", default="build/release/bench/libkc-present-probe.so")
    ap.add_argument("--seconds", type=float, default=6)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--ride-seconds", type=int, default=300)
    ap.add_argument("--loads", type=int, default=5)
    ap.add_argument("--ride-gl", choices=["auto", "mesa", "swiftshader"], default="auto",
                    help="the browser ride's WebGL: Mesa's llvmpipe when the page gets it (auto), or as named")
    ap.add_argument("--ride-only", action="store_true", help="only the transfer, first-frame and ride rows")
    ap.add_argument("--page-only", action="store_true", help="only the transfer and first-frame rows")
    a = ap.parse_args()
    handler = functools.partial(serve.Handler, directory=os.path.abspath(a.web))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    # The bare canvas page, from this folder.
    bare_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(serve.Handler, directory=HERE))
    bare_server.quiet = True
    threading.Thread(target=bare_server.serve_forever, daemon=True).start()
    bare = f"http://127.0.0.1:{bare_server.server_address[1]}/bare-canvas.html"
    rows, ok = [], True
    try:
        r, met = page_rows(a.services, a.web, a.loads)
        rows.extend(r)
        ok &= met
        if a.page_only:
            return finish(rows, ok)
        rows.append(threads_against_none(base, a.seconds, 3))
        rows.append(scene_change_gaps(base, 3))
        # The two in pairs, alternating which goes first; the ratio of each pair
        # (run back to back, under about the same load), and their median.
        gl, tried = browser_gl() if a.ride_gl == "auto" else (a.ride_gl, None)
        # Each pair has the bare canvas's ride right after the browser's: the
        # floor of a page's frame in that browser, under the same load.
        pairs, floors, web_frames, nat_frames, renderers, setups = [], [], 0, 0, (set(), set()), set()
        for i in range(a.runs):
            if i % 2 == 0:
                w = browser_ride(base, a.seconds, 3, gl)
                f = bare_ride(bare, w[3], a.seconds, gl)
                n = native_ride(a.native, os.path.abspath(a.probe), a.seconds, 3)
            else:
                n = native_ride(a.native, os.path.abspath(a.probe), a.seconds, 3)
                w = browser_ride(base, a.seconds, 3, gl)
                f = bare_ride(bare, w[3], a.seconds, gl)
            pairs.append((w[0], n[0]))
            floors.append(f[0])
            web_frames += w[1]
            nat_frames += n[1]
            renderers[0].add(w[2])
            renderers[1].add(n[2])
            setups.add(setup_text(w[3]))
        if gl == "mesa":
            browser = ("headless chromium, WebGL through ANGLE's OpenGL backend (GLX on an Xvfb display of its own) "
                       "on the system's Mesa, every chromium process and that Xvfb")
            both = "both rasterise with Mesa's llvmpipe, in worker threads on every core"
        else:
            why = f" (the page's WebGL did not get Mesa here: {tried})" if tried is not None else ""
            browser = f"headless chromium, WebGL through ANGLE on SwiftShader{why}, every chromium process"
            both = ("both rasterise on the CPU, in worker threads on every core, but not with the same code "
                    "(SwiftShader against llvmpipe)")
        common = (f"autoplay in scene \"1\", seed 3, 1280x720, up to 60 frames a second, CPU (user + system, every "
                  f"thread) per presented frame; {a.runs} pairs run back to back, alternating the first, median of "
                  f"the pairs' ratios")
        ratio, web_ms, nat_ms, ratios = paired(pairs)
        rows.append(row("Ride frame CPU time, browser against native",
                        f"{common} ({', '.join(f'{r:.2f}' for r in ratios)}; {web_frames} and {nat_frames} frames); "
                        f"browser: {browser}; page's renderer {' / '.join(sorted(renderers[0]))} "
                        f"(ms a frame: {parts_text([w for w, _ in pairs])}); native: release window under Xvfb, SDL "
                        f"renderer opengles2, GL renderer {' / '.join(sorted(renderers[1]))}, the game's process and "
                        f"Xvfb ({parts_text([n for _, n in pairs])}); {both}",
                        f"{web_ms:.2f} ms", f"{nat_ms:.2f} ms (native)", f"{ratio:.2f}x", "<= 1.5x", ratio <= 1.5))
        ok &= ratio <= 1.5
        rows.append(floor_row(pairs, floors, setups))
        # The same frames without the rasterisers' worker threads: what a
        # phone's browser adds to the game's frame where a GPU draws.
        ratio, web_ms, nat_ms, ratios = paired(pairs, lambda d: [k for k in d if k != RASTER])
        workers = "llvmpipe's on both sides" if gl == "mesa" else "SwiftShader's, llvmpipe's"
        rows.append(row("Ride frame CPU time outside the software rasteriser, browser against native",
                        f"the same runs, every thread but the rasterisers' workers ({workers}), whose "
                        f"work a GPU does on a phone; ratios {', '.join(f'{r:.2f}' for r in ratios)}",
                        f"{web_ms:.2f} ms", f"{nat_ms:.2f} ms (native)", f"{ratio:.2f}x", "-", None))
        if a.ride_only:
            return finish(rows, ok)
        # The memory starts at INITIAL and grows when the heap needs more
        # (pictures are drawn at the canvas's size): a 1280x720 canvas should
        # never make it grow.
        initial = 64 * 2**20
        for (w, h, scale, seconds, goal) in [(1280, 720, 1, a.ride_seconds, True), (844, 390, 3, 60, False),
                                             (1920, 1080, 2, 60, False)]:
            top, size, frames, canvas = long_ride_memory(base, seconds, 3, w, h, scale)
            met = top <= initial if goal else None
            rows.append(row(f"WebAssembly heap peak in a long ride, {canvas[0]}x{canvas[1]} canvas",
                            f"the heap's top (the allocator never gives memory back: its peak) after {seconds} s of "
                            f"game time ({frames} frames) from the loading screen, the bot playing, seed 3, scripted "
                            f"in headless chromium at {w}x{h} CSS pixels, device pixel ratio {scale}; the memory "
                            f"starts at {initial / 2**20:.0f} MiB and grows on demand (up to 1 GiB)",
                            f"{top / 2**20:.1f} MiB", f"{size / 2**20:.0f} MiB (the memory at the end)",
                            f"{top / initial:.2f}x", f"<= {initial / 2**20:.0f} MiB" if goal else "-", met))
            if goal:
                ok &= met
    finally:
        server.shutdown()
        bare_server.shutdown()
    return finish(rows, ok)


def finish(rows, ok):
    print("| Measure | Configuration | Figure | Floor / peer (same run) | Ratio | Goal | Met |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        print(r)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
