#!/usr/bin/env python3
"""How a software frame can reach an X window without a heap allocation on the
presenting thread: builds bench/suite/present_paths.c (cc, libX11, libXext),
runs its three ways in turns on a fresh Xvfb (1280x720x24), three rounds, and
prints each way's median CPU time and allocations a frame.

  bench/suite/present_paths.py [--rounds 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from alloc_sites import start_xvfb

MODES = ["shm-sync", "shm-event", "put"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory(prefix="kc-present-paths-") as tmp:
        exe = os.path.join(tmp, "present_paths")
        subprocess.run(["cc", "-O2", "-o", exe, os.path.join(here, "present_paths.c"), "-lX11", "-lXext"], check=True)
        xvfb, display = start_xvfb()
        got = {m: [] for m in MODES}
        try:
            for _ in range(args.rounds):
                for m in MODES:
                    out = subprocess.run([exe, m], env=dict(os.environ, DISPLAY=display), capture_output=True,
                                         text=True, check=True).stdout.split()
                    got[m].append((float(out[1]), float(out[2])))
        finally:
            xvfb.terminate()
            xvfb.wait()
    print("| Way | CPU a frame (presenting thread) | Allocations a frame |")
    print("|---|---|---|")
    for m in MODES:
        cpu = statistics.median(c for c, _ in got[m])
        allocs = statistics.median(a for _, a in got[m])
        print(f"| {m} | {cpu:.3f} ms | {allocs:.2f} |")


if __name__ == "__main__":
    sys.exit(main())
