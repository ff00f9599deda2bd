#!/usr/bin/env python3
"""Composes a 1280x720 preview of the street (layers as the game stacks them, ground line at
y = -3.5 units) plus a seam check of each repeating layer, written to /tmp/artcheck/*.svg."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import g, svg, rect

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PIC = os.path.join(ROOT, "content", "pictures")


def inner(name):
    t = open(os.path.join(PIC, name + ".svg")).read()
    w, h = re.search(r'width="([\d.]+)" height="([\d.]+)"', t).groups()
    return t[t.index(">", t.index("<svg")) + 1:t.rindex("</svg>")], float(w), float(h)


def place(name, x, y_bottom, offset=0.0, tile=False):
    b, w, h = inner(name)
    s = ""
    x0 = x - offset
    while x0 < 1280:
        if x0 + w > 0:
            s += g(b, "translate(%.2f,%.2f)" % (x0, y_bottom - h))
        if not tile:
            break
        x0 += w
    return s


def main():
    out = os.environ.get("ARTCHECK_DIR", "/tmp/artcheck")
    os.makedirs(out, exist_ok=True)
    gy = 584
    s = place("sky", 0, 720)
    s += place("far_city", 0, gy - 40, 300, True)
    s += place("billboards", 0, gy - 60, 500, True)
    s += place("near_buildings", 0, gy, 700, True)
    s += place("scenery_teastall", 900, gy)
    s += place("road", 0, gy + 192, 900, True)
    for hx in (35, 96):
        s += place("wheel", 256 - 64 + hx - 27, gy - 128 + 99 + 27)
    s += place("rider_ride_1", 256 - 64, gy)
    s += place("obstacle_cone", 700, gy)
    s += place("obstacle_barrier", 820, gy)
    s += place("obstacle_dog", 1000, gy)
    for i in range(5):
        s += place("coin", 420 + i * 50, gy - 150 - (i % 2) * 20)
    s += place("pickup_star", 620, gy - 220)
    s += place("runner_run_1", 40, gy)
    open(os.path.join(out, "preview_street.svg"), "w").write(svg(1280, 720, s))
    # seam check: the right 200 px of each layer followed by its left 200 px
    seam = ""
    y = 0
    for name in ("far_city", "near_buildings", "billboards", "road"):
        b, w, h = inner(name)
        seam += g(b, "translate(%.2f,%.2f)" % (200 - w, y)) + g(b, "translate(200,%.2f)" % y)
        seam += rect(199, y, 2, 8, "#00ff00", stroke=None)
        y += h + 10
    open(os.path.join(out, "preview_seams.svg"), "w").write(svg(400, y, seam))


if __name__ == "__main__":
    main()
