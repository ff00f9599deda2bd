#!/usr/bin/python3
"""The browser build's benchmark rows, printed as Markdown table rows in the
format of kc-bench-suite (Measure | Configuration | Figure | Floor / peer |
Ratio | Goal | Met). Every figure is measured in this run:

  - transfer size: the page's files (index.html, .js, .worker.js, .wasm,
    .data) compressed with gzip, against their raw size;
  - navigation to the first drawn frame in headless chromium (the page notes
    performance.now() when the game's first frame is on the canvas), the
    median of several fresh loads;
  - ride frame CPU time: an autoplay ride in scene "1" in headless chromium
    (WebGL through SwiftShader, every chromium process's CPU time) against the
    native release build in a window under Xvfb with SDL's GLES2 renderer on
    Mesa's software rasteriser (the process's CPU time per presented frame,
    counted by the suite's present probe), the same seed, paced at up to 60
    frames a second, so the same draw list each frame. The two software GLs
    are not the same code (SwiftShader in chromium, Mesa natively): chromium's
    own GL library does not start outside chromium here.

Usage: web_bench.py --web build/web --native build/release/kovan-cycling [--seconds S]
Exit status 1 when a goal is not met.
"""
import argparse
import gzip
import json
import os
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import functools
import http.server

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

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
    return f"| {measure} | {config} | {figure} | {peer} | {ratio} | {goal} | {'yes' if met else 'no'} |"


def transfer_size(web):
    names = ["index.html", "kovan-cycling.js", "kovan-cycling.worker.js", "kovan-cycling.wasm", "kovan-cycling.data"]
    raw = packed = 0
    for n in names:
        with open(os.path.join(web, n), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 6))
    mb = packed / 1e6
    return row("Page transfer size", "gzip -6 of " + ", ".join(names), f"{mb:.2f} MB",
               f"{raw / 1e6:.2f} MB (uncompressed)", f"{packed / raw:.2f}x", "<= 6 MB", mb <= 6), mb <= 6


def first_frame(base, loads):
    times = []
    b = cdp.Browser()
    try:
        for _ in range(loads):
            p = b.new_page()
            p.navigate(base)
            deadline = time.monotonic() + 30
            ms = None
            while ms is None and time.monotonic() < deadline:
                p.pump(0.05)
                ms = p.evaluate("window.kcFirstFrameMs || null")
            b.close_page(p)
            if ms is None:
                raise RuntimeError("no first frame in 30 s")
            times.append(ms)
    finally:
        b.close()
    med = statistics.median(times)
    cold = times[0]
    return row("Navigation to first drawn frame, median", f"headless chromium 156, SwiftShader WebGL, loopback server; "
               f"{loads} loads in one profile (first, cold cache: {cold:.0f} ms)", f"{med:.0f} ms",
               f"{min(times):.0f} ms (fastest load)", "-", "<= 1500 ms", med <= 1500), med <= 1500


def browser_ride(base, seconds, seed):
    b = cdp.Browser(extra_args=["--disable-renderer-backgrounding", "--disable-background-timer-throttling"])
    try:
        p = b.new_page()
        p.viewport(1280, 720)  # the native window's size: the same pictures at the same sizes
        p.navigate(base + f"?scene=1&seed={seed}&autoplay")
        deadline = time.monotonic() + 30
        while not p.evaluate("!!(window.Module && Module.kcLoop && window.kcFirstFrameMs)"):
            if time.monotonic() > deadline:
                raise RuntimeError("the ride did not start in the page")
            p.pump(0.1)
        p.pump(1.0)  # past the first scene's preparation

        def frame():
            start = len(p.console)
            p.evaluate("Module.ccall('kc_command', 'number', ['number', 'string'], [Module.kcLoop, 'dump'])")
            i = p.wait_console(lambda t: t.startswith("{"), 10, start)
            return json.loads(p.console[i][1])["frame"]

        pids = process_tree(b.proc.pid)
        f0, c0 = frame(), cpu_seconds(pids)
        p.pump(seconds)
        f1, c1 = frame(), cpu_seconds(pids)
    finally:
        b.close()
    return (c1 - c0) / max(f1 - f0, 1) * 1000, f1 - f0


def native_ride(native, probe, seconds, seed):
    """CPU time per presented frame of the native window build (presents counted by the suite's probe)."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="opengles2", LIBGL_ALWAYS_SOFTWARE="1")
    with tempfile.TemporaryDirectory() as tmp:
        probe_file = os.path.join(tmp, "probe")
        with open(probe_file, "wb") as f:
            f.write(bytes(16))  # ProbeData: first present time, presents
        env.update(LD_PRELOAD=probe, KC_PROBE_FILE=probe_file)
        display = ":%d" % (90 + os.getpid() % 50)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def presents():
            with open(probe_file, "rb") as f:
                return struct.unpack("<QQ", f.read(16))[1]

        try:
            time.sleep(1.0)
            env["DISPLAY"] = display
            game = subprocess.Popen([native, "--scene", "1", "--seed", str(seed), "--autoplay", "--data-dir", tmp],
                                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(3.0)  # past start-up and the first scene's preparation
            f0, c0 = presents(), cpu_seconds([game.pid])
            time.sleep(seconds)
            f1, c1 = presents(), cpu_seconds([game.pid])
            game.send_signal(signal.SIGINT)
            _, err = game.communicate(timeout=30)
        finally:
            xvfb.terminate()
            xvfb.wait()
    if f1 <= f0:
        raise RuntimeError("the native window presented no frames: " + err.decode(errors="replace")[-300:])
    return (c1 - c0) / (f1 - f0) * 1000, f1 - f0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default="build/web")
    ap.add_argument("--native", default="build/release/kovan-cycling")
    ap.add_argument("--probe", default="build/release/bench/libkc-present-probe.so")
    ap.add_argument("--seconds", type=float, default=6)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--loads", type=int, default=5)
    a = ap.parse_args()
    handler = functools.partial(serve.Handler, directory=os.path.abspath(a.web))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.quiet = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    rows, ok = [], True
    try:
        r, met = transfer_size(a.web)
        rows.append(r)
        ok &= met
        r, met = first_frame(base, a.loads)
        rows.append(r)
        ok &= met
        # The two in turns, three times each; the median of each (other work
        # on the machine moves single runs by tens of per cent).
        webs, nats = [], []
        for _ in range(a.runs):
            webs.append(browser_ride(base, a.seconds, 3))
            nats.append(native_ride(a.native, os.path.abspath(a.probe), a.seconds, 3))
        web_ms = statistics.median(w[0] for w in webs)
        nat_ms = statistics.median(n[0] for n in nats)
        web_frames = sum(w[1] for w in webs)
        nat_frames = sum(n[1] for n in nats)
        ratio = web_ms / nat_ms if nat_ms > 0 else float("inf")
        rows.append(row("Ride frame CPU time, browser against native",
                        f"autoplay in scene \"1\", seed 3, 1280x720, 60 frames a second; browser: headless chromium, WebGL on "
                        f"SwiftShader, CPU of every chromium process; native: release window "
                        f"under Xvfb, SDL renderer opengles2 through GLX on Mesa's software rasteriser, process CPU, "
                        f"median of {a.runs} runs each, in turns ({web_frames} and {nat_frames} frames)",
                        f"{web_ms:.2f} ms", f"{nat_ms:.2f} ms (native)", f"{ratio:.2f}x", "<= 1.5x", ratio <= 1.5))
        ok &= ratio <= 1.5
    finally:
        server.shutdown()
    print("| Measure | Configuration | Figure | Floor / peer (same run) | Ratio | Goal | Met |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        print(r)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
