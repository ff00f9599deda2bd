#!/usr/bin/env python3
"""Where the game's window allocates: the ride in its own window under Xvfb,
with the present probe tracing every allocation of the presenting thread, the
stacks added up and named with addr2line.

  bench/suite/alloc_sites.py [--build build/release] [--from 121] [--to 1321]
                             [--gl] [--depth 12] [-- extra game arguments]

Without Xvfb on the machine, set DISPLAY and pass --display to use a running
X server instead. Reading a saved trace: --read FILE (the game's stderr).
"""
import argparse
import collections
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^kc-probe alloc (\d+): (.*)$")


def start_xvfb():
    """A fresh Xvfb (1280x720x24, no TCP) on a display it picks: (process, ":N")."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 64).decode().strip()
    os.close(r)
    return xvfb, display


def run_game(args):
    game = os.path.join(args.build, "kovan-cycling")
    probe = os.path.join(args.build, "bench", "libkc-present-probe.so")
    xvfb = None
    display = os.environ.get("DISPLAY", "") if args.display else ""
    if not display:
        xvfb, display = start_xvfb()
    env = dict(os.environ)
    env.update({"DISPLAY": display, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy", "LD_PRELOAD": probe,
                "KC_PROBE_ALLOC_TRACE": str(args.first)})
    if args.gl:
        env["SDL_RENDER_DRIVER"] = "opengl"
        env.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    else:
        env["SDL_RENDER_DRIVER"] = "software"
        env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
    data = tempfile.mkdtemp(prefix="kc-alloc-sites-")
    out = tempfile.TemporaryFile()
    cmd = [game, "--data-dir", data, "--scene", "1", "--seed", "1", "--autoplay"] + args.rest
    game_proc = subprocess.Popen(cmd, env=env, stderr=out, stdout=subprocess.DEVNULL)
    # Paced at 60 frames a second; the start-up's seconds on top.
    deadline = time.time() + args.last / 60.0 + 10
    while time.time() < deadline and game_proc.poll() is None:
        time.sleep(0.2)
    if game_proc.poll() is None:
        game_proc.send_signal(signal.SIGKILL)
    game_proc.wait()
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
    subprocess.run(["rm", "-rf", data])
    out.seek(0)
    return out.read().decode(errors="replace").splitlines()


def names(frames):
    """module+offset -> 'function (file:line)' by one addr2line a module."""
    by_module = collections.defaultdict(set)
    for f in frames:
        mod, _, off = f.rpartition("+")
        if mod and mod != "?":
            by_module[mod].add(off)
    out = {}
    for mod, offs in by_module.items():
        offs = sorted(offs)
        try:
            res = subprocess.run(["addr2line", "-f", "-C", "-e", mod] + offs, capture_output=True, text=True)
            lines = res.stdout.splitlines()
        except OSError:
            lines = []
        short = os.path.basename(mod)
        for i, off in enumerate(offs):
            fn = lines[2 * i] if 2 * i + 1 < len(lines) else "??"
            where = lines[2 * i + 1] if 2 * i + 1 < len(lines) else "??"
            if where.startswith("??"):
                where = short + "+" + off
            else:
                where = os.path.relpath(where.split(" ")[0]) if where.startswith("/") else where
            out[mod + "+" + off] = fn[:100] + "  " + where
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--from", dest="first", type=int, default=121, help="first present traced")
    ap.add_argument("--to", dest="last", type=int, default=1321, help="last present counted")
    ap.add_argument("--gl", action="store_true", help="SDL_RENDER_DRIVER=opengl")
    ap.add_argument("--display", action="store_true", help="the X server in DISPLAY, not a fresh Xvfb")
    ap.add_argument("--depth", type=int, default=12, help="frames shown of each stack")
    ap.add_argument("--read", help="a saved trace (the game's stderr) instead of a run")
    ap.add_argument("--save", help="keep the trace (the game's stderr) in this file")
    ap.add_argument("--busiest", type=int, default=10, help="frames listed with their counts")
    ap.add_argument("rest", nargs="*", help="more arguments for the game")
    args = ap.parse_args()
    lines = open(args.read).read().splitlines() if args.read else run_game(args)
    if args.save:
        with open(args.save, "w") as out:
            out.write("\n".join(lines) + "\n")
    sites = collections.Counter()
    frames_of = collections.defaultdict(set)
    per_frame = collections.Counter()
    more = 0
    for line in lines:
        m = LINE.match(line)
        if not m:
            continue
        present = int(m.group(1))
        if present > args.last:
            continue
        rest = m.group(2)
        if rest.endswith("more not traced"):
            more += int(rest.split()[0])
            per_frame[present] += int(rest.split()[0])
            continue
        stack = tuple(rest.split()[: args.depth])
        sites[stack] += 1
        frames_of[stack].add(present)
        per_frame[present] += 1
    total = sum(per_frame.values())
    counted = args.last - args.first + 1
    print(f"presents {args.first + 1}-{args.last}: {total} allocations in {len(per_frame)} frames"
          f" of {counted - 1} ({more} not traced)")
    busiest = ", ".join(f"{p}: {n}" for p, n in per_frame.most_common(args.busiest))
    print(f"busiest frames (present: allocations): {busiest}")
    named = names({f for s in sites for f in s})
    for stack, n in sites.most_common():
        print(f"\nx{n} in {len(frames_of[stack])} frames")
        for f in stack:
            print("    " + named.get(f, f))


if __name__ == "__main__":
    sys.exit(main())
