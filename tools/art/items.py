"""Obstacles, coins, power-up pickups and small particles. Icon drawers take a centre and a
scale so the HUD, the help page and the shop reuse them."""
import math
from svglib import *

GOLD, GOLD_D, GOLD_L = "#ffd23f", "#f29e0c", "#ffe98a"
COL = {"2x": ("#4cc9f0", "#2f9fc4"), "3x": ("#b5179e", "#8c0f7a"), "diamond": ("#7df9ff", "#3fc7d6"),
       "parachute": ("#ff595e", "#d9434b"), "star": ("#ffca3a", "#e09b12"), "magnet": ("#8ac926", "#6ea61c")}


def coin_body(cx, cy, r, edge=False):
    rx = r * (0.45 if edge else 1.0)
    s = ellipse(cx, cy, rx, r, GOLD_D, sw=max(1.5, r * 0.08))
    s += ellipse(cx - (r * 0.06 if edge else 0), cy, rx * 0.74, r * 0.74, GOLD, stroke=None)
    if edge:
        s += rect(cx - rx * 0.12, cy - r * 0.45, rx * 0.24, r * 0.9, GOLD_L, rx=rx * 0.1, stroke=None)
    else:
        # embossed wheel mark: a little spoked wheel
        s += circle(cx, cy, r * 0.38, None, stroke=GOLD_D, sw=r * 0.11)
        for a in (0, 60, 120):
            t = math.radians(a)
            s += line(cx - r * 0.36 * math.cos(t), cy - r * 0.36 * math.sin(t), cx + r * 0.36 * math.cos(t),
                      cy + r * 0.36 * math.sin(t), GOLD_D, r * 0.07)
        s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(cx - r * 0.55), f(cy - r * 0.2), f(r * 0.58), f(r * 0.58), f(cx + r * 0.1),
                                               f(cy - r * 0.58)), None, stroke="#ffffff", sw=r * 0.1, so=0.8)
    s += ellipse(cx, cy, rx, r, None, sw=max(1.5, r * 0.08))
    return s


def coin(edge=False):
    return svg(38, 38, coin_body(19, 19, 17, edge))


# ---- icons (white-ish pictograms with an outline), centre (cx, cy), size unit u ----------
def icon_2x(cx, cy, u, n="2"):
    h = 0.66 * u
    w = text_width(n + "x", h, 0.26, 0.12)
    return text(n + "x", cx - w / 2, cy - h / 2 - 0.04 * u, h, "#ffffff", weight=0.26, gap=0.12, ow=0.06 * u)


def icon_diamond(cx, cy, u, col="#7df9ff"):
    t, m, b = cy - 0.42 * u, cy - 0.12 * u, cy + 0.5 * u
    w = 0.55 * u
    s = poly([(cx - w, m), (cx - w * 0.55, t), (cx + w * 0.55, t), (cx + w, m), (cx, b)], "#ffffff", sw=0.07 * u)
    s += poly([(cx - w * 0.55, t), (cx - w * 0.2, m), (cx - w, m)], "#d8fdff", stroke=None)
    s += poly([(cx + w * 0.55, t), (cx + w * 0.2, m), (cx + w, m)], "#b8f3fa", stroke=None)
    s += poly([(cx + w * 0.2, m), (cx + w, m), (cx, b)], "#a6eef7", stroke=None)
    s += poly([(cx - w, m), (cx - w * 0.55, t), (cx + w * 0.55, t), (cx + w, m), (cx, b)], None, sw=0.07 * u)
    s += pline([(cx - w, m), (cx + w, m)], OUT, 0.045 * u)
    s += pline([(cx - w * 0.2, m), (cx, b), (cx + w * 0.2, m)], OUT, 0.045 * u)
    return s


def icon_parachute(cx, cy, u, col="#ff595e"):
    s = ""
    for dx in (-0.45, -0.15, 0.15, 0.45):
        s += line(cx + dx * u, cy - 0.08 * u, cx, cy + 0.42 * u, OUT, 0.05 * u)
    d = "M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (f(cx - 0.55 * u), f(cy - 0.05 * u), f(cx), f(cy - 0.85 * u), f(cx + 0.55 * u),
                                            f(cy - 0.05 * u), f(cx), f(cy - 0.2 * u), f(cx - 0.55 * u), f(cy - 0.05 * u))
    s += path(d, "#ffffff", sw=0.07 * u)
    s += rect(cx - 0.1 * u, cy + 0.36 * u, 0.2 * u, 0.16 * u, OUT, rx=0.03 * u, stroke=None)
    return s


def icon_star(cx, cy, u):
    return poly(star_pts(cx, cy + 0.04 * u, 0.56 * u, 0.24 * u, 5), "#ffffff", sw=0.07 * u) + \
        poly(star_pts(cx - 0.05 * u, cy + 0.02 * u, 0.2 * u, 0.09 * u, 5), "#fff3b0", stroke=None)


def icon_magnet(cx, cy, u):
    r, t = 0.36 * u, 0.2 * u
    top = cy - 0.05 * u
    d = "M%s,%s L%s,%s A%s,%s 0 0 0 %s,%s L%s,%s" % (f(cx - r), f(top - 0.3 * u), f(cx - r), f(top), f(r), f(r), f(cx + r), f(top),
                                                   f(cx + r), f(top - 0.3 * u))
    s = path(d, None, stroke=OUT, sw=t + 0.14 * u, cap="butt")
    s += path(d, None, stroke="#ff595e", sw=t, cap="butt")
    for sx in (cx - r, cx + r):
        s += rect(sx - t / 2 - 0.01 * u, top - 0.48 * u, t + 0.02 * u, 0.2 * u, "#ffffff", sw=0.06 * u)
    return s


ICONS = {"2x": lambda cx, cy, u: icon_2x(cx, cy, u, "2"), "3x": lambda cx, cy, u: icon_2x(cx, cy, u, "3"),
         "diamond": icon_diamond, "parachute": icon_parachute, "star": icon_star, "magnet": icon_magnet}


def badge(cx, cy, r, kind, glow=None):
    c, d = COL[kind]
    s = ""
    if glow:
        s += circle(cx, cy, r + r * 0.16, glow, fo=0.55, stroke=None)
        s += circle(cx, cy, r + r * 0.08, glow, stroke=None)
    s += circle(cx, cy, r, d, sw=max(2, r * 0.08))
    s += circle(cx, cy - r * 0.06, r * 0.86, c, stroke=None)
    s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(cx - r * 0.6), f(cy - r * 0.35), f(r * 0.7), f(r * 0.7), f(cx + r * 0.05),
                                           f(cy - r * 0.7)), None, stroke="#ffffff", sw=r * 0.1, so=0.6)
    s += circle(cx, cy, r, None, sw=max(2, r * 0.08))
    s += ICONS[kind](cx, cy, r * 1.05)
    return s


def pickup(kind):
    return svg(64, 64, badge(32, 32, 28, kind))


def sparkle():
    s = poly(star_pts(8, 8, 7.5, 2, 4, -90), "#ffffff", stroke="#ffca3a", sw=1)
    s += circle(8, 8, 1.6, "#fff3b0", stroke=None)
    return svg(16, 16, s)


def distance_marker():
    s = line(9, 4, 9, 31, "#6c5b7b", 2.5)
    s += poly([(10, 4), (28, 9), (10, 15)], "#ff595e", sw=1.8)
    s += ellipse(9, 30.5, 5, 1.5, OUT, fo=0.5, stroke=None)
    return svg(32, 32, s)


# ---- obstacles --------------------------------------------------------------------------
def cone():
    W, H = 51, 58
    s = ellipse(25.5, 55, 22, 3, OUT, fo=0.35, stroke=None)
    s += rect(3, 48, 45, 8, "#e0572f", rx=2.5, sw=2.2)
    s += poly([(19, 4), (32, 4), (42, 49), (9, 49)], "#ff7a35", sw=2.2)
    s += poly([(27, 4), (32, 4), (42, 49), (33, 49)], "#e0572f", stroke=None)
    s += poly([(15.5, 19), (35.5, 19), (37.8, 29), (13.2, 29)], "#f6e7c1", stroke=None)
    s += poly([(11.6, 36), (39.4, 36), (40.8, 42), (10.2, 42)], "#f6e7c1", stroke=None)
    s += poly([(19, 4), (32, 4), (42, 49), (9, 49)], None, sw=2.2)
    s += rect(17.5, 1.5, 16, 5, "#ff7a35", rx=2.5, sw=2)
    return svg(W, H, s)


def barrier():
    W, H = 83, 64
    s = ellipse(41, 61, 38, 3, OUT, fo=0.35, stroke=None)
    for x in (12, 64):
        s += rect(x, 14, 7, 46, "#6c5b7b", sw=2.2)
        s += rect(x - 7, 56, 21, 6, "#3d3b4f", rx=2, sw=2)
    for y in (8, 32):
        s += rect(3, y, 77, 16, "#f6e7c1", rx=3, sw=2.2)
        for i in range(-1, 6):
            x0 = 3 + i * 16
            pts_ = [(max(3, x0), y), (min(80, x0 + 8), y), (min(80, x0 + 8 + 0.1), y)]
            s += poly([(x0 + 8, y + 0.8), (x0 + 16, y + 0.8), (x0 + 8, y + 15.2), (x0, y + 15.2)], "#ff595e", stroke=None) \
                if x0 > -2 and x0 + 16 < 82 else ""
        s += rect(3, y, 77, 16, None, rx=3, sw=2.2)
    s += circle(15.5, 4, 4, "#ffca3a", sw=1.8)
    s += circle(67.5, 4, 4, "#ffca3a", sw=1.8)
    return svg(W, H, s)


def crate():
    s = rect(3, 3, 58, 58, "#d9a05b", rx=3, sw=2.5)
    for y in (17, 31, 45):
        s += line(5, y, 59, y, "#b07d3f", 2)
    s += poly([(6, 52), (52, 6), (58, 12), (12, 58)], "#c28a48", sw=2)
    s += rect(3, 3, 58, 9, "#e8b873", stroke=None)
    s += rect(3, 3, 58, 58, None, rx=3, sw=2.5)
    s += rect(3, 3, 10, 58, "#b07d3f", stroke=None, fo=0.7)
    s += rect(51, 3, 10, 58, "#b07d3f", stroke=None, fo=0.7)
    s += rect(3, 3, 58, 58, None, rx=3, sw=2.5)
    s += line(13, 3, 13, 61, OUT, 2)
    s += line(51, 3, 51, 61, OUT, 2)
    for x, y in ((8, 8), (56, 8), (8, 56), (56, 56)):
        s += circle(x, y, 1.6, OUT, stroke=None)
    return svg(64, 64, s)


def trashcan():
    W, H = 51, 77
    s = ellipse(25.5, 74, 22, 3, OUT, fo=0.35, stroke=None)
    s += poly([(6, 20), (45, 20), (41, 73), (10, 73)], "#5fad56", sw=2.4)
    s += poly([(33, 20), (45, 20), (41, 73), (31, 73)], "#4a8f43", stroke=None)
    for x in (16, 25.5, 35):
        s += line(x, 26, x - (x - 25.5) * 0.1, 67, "#3f7a39", 2.2)
    s += poly([(6, 20), (45, 20), (41, 73), (10, 73)], None, sw=2.4)
    s += rect(3, 12, 45, 9, "#6fbf65", rx=3, sw=2.4)
    s += rect(19, 5, 13, 8, "#6fbf65", rx=3, sw=2.2)
    # a banana peel and paper sticking out
    s += path("M10,12 q2,-8 8,-9 q-1,5 -3,9 Z", "#ffd23f", sw=1.8)
    s += poly([(34, 12), (38, 3), (44, 8), (41, 12)], "#f6e7c1", sw=1.8)
    return svg(W, H, s)


def dog():
    W, H = 77, 51
    fur, fur_d = "#c8915a", "#a87442"
    s = ellipse(40, 48.5, 30, 2.5, OUT, fo=0.35, stroke=None)
    s += limb([(54, 32), (58, 47)], fur_d, 5.5)              # far legs
    s += limb([(24, 32), (18, 47)], fur_d, 5.5)
    s += path("M60,26 q12,-4 14,-16", None, stroke=OUT, sw=9)     # tail up (behind)
    s += path("M60,26 q12,-4 14,-16", None, stroke=fur, sw=5)
    s += ellipse(40, 28, 22, 10, fur, sw=2.4)
    s += ellipse(44, 31, 12, 5, "#e3b985", stroke=None)
    s += limb([(48, 33), (47, 47)], fur, 5.5)                # near legs
    s += limb([(28, 33), (28, 47)], fur, 5.5)
    s += limb([(22, 24), (16, 16)], fur, 9)                  # neck
    # head facing left
    s += ellipse(14, 14, 10, 8.5, fur, sw=2.4)
    s += ellipse(4.5, 18, 6, 4.5, "#e3b985", sw=2)           # snout
    s += circle(1.5, 16.5, 2, OUT, stroke=None)              # nose
    s += path("M17,6 q6,2 5,12 q-6,-3 -5,-12 Z", fur_d, sw=2)   # ear
    s += circle(11, 11, 1.7, OUT, stroke=None)
    s += path("M3,22 q2,3 6,1", None, sw=1.5)
    s += rect(17, 20, 10, 3.5, "#ff595e", rx=1.5, sw=1.4)    # collar
    return svg(W, H, s)


def all_items():
    out = {
        "obstacle_cone": cone(), "obstacle_barrier": barrier(), "obstacle_crate": crate(),
        "obstacle_trashcan": trashcan(), "obstacle_dog": dog(),
        "coin": coin(), "coin_2": coin(True), "sparkle": sparkle(), "distance_marker": distance_marker(),
    }
    for k in ("2x", "3x", "diamond", "parachute", "star", "magnet"):
        out["pickup_" + k] = pickup(k)
    return out
