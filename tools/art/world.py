"""Background layers of the street: sky, far city, near buildings, billboards, road, scenery."""
import random
from svglib import *

SKY_TOP, SKY_MID, SKY_LOW = "#ff7e67", "#ff9a69", "#ffb86b"
CITY, CITY_BACK = "#6c5b7b", "#84708f"
PINK, PINK_D, PEACH, PEACH_D = "#c06c84", "#a65a72", "#f8b195", "#e0957c"
GREEN, GREEN_D, TRUNK = "#5fad56", "#4a8f43", "#7a4e3a"
ROAD, ROAD_D, LANE = "#3d3b4f", "#34324a", "#f6e7c1"
CREAM, GOLD, GOLD_D, RED = "#f6e7c1", "#ffd23f", "#f29e0c", "#ff595e"
WIN_DARK = "#4a3f5c"


def cloud(x, y, s, col="#ffd3a6", shade="#ffc08f"):
    b = ellipse(x + 30 * s, y + 22 * s, 42 * s, 14 * s, shade, stroke=None)
    b += ellipse(x + 10 * s, y + 12 * s, 26 * s, 12 * s, col, stroke=None)
    b += ellipse(x + 38 * s, y + 4 * s, 28 * s, 16 * s, col, stroke=None)
    b += ellipse(x + 66 * s, y + 14 * s, 24 * s, 10 * s, col, stroke=None)
    b += rect(x - 14 * s, y + 12 * s, 104 * s, 12 * s, col, rx=6 * s, stroke=None)
    return b


def sky_body(w=1280, h=720, sun=True):
    b = rect(0, 0, w, h, SKY_LOW, stroke=None)
    b += rect(0, 0, w, h * 0.62, SKY_MID, stroke=None)
    b += rect(0, 0, w, h * 0.30, SKY_TOP, stroke=None)
    if sun:
        b += circle(w * 0.72, h * 0.60, 118, "#ffc77a", stroke=None)
        b += circle(w * 0.72, h * 0.60, 82, GOLD, stroke=None)
        b += circle(w * 0.72 - 16, h * 0.60 - 18, 30, "#ffe27a", stroke=None)
    b += cloud(w * 0.08, h * 0.12, 1.6)
    b += cloud(w * 0.42, h * 0.22, 1.1)
    b += cloud(w * 0.82, h * 0.09, 1.3)
    b += cloud(w * 0.58, h * 0.43, 0.8, "#ffca8a", "#ffb97d")
    b += cloud(w * 0.20, h * 0.40, 0.7, "#ffca8a", "#ffb97d")
    return b


def sky():
    return svg(1280, 720, sky_body())


def far_city_body(W=1653, H=256, seed=7, lit=True):
    rnd = random.Random(seed)
    back = ""
    front = ""
    # back row of lighter, taller towers
    x = -20
    while x < W:
        bw = rnd.randint(50, 110)
        bh = rnd.randint(90, 190)
        back += wrap(rect(x, H - bh, bw, bh + 2, CITY_BACK, stroke=None), x, x + bw, W)
        x += bw + rnd.randint(-10, 30)
    # front row: blocks, a dome, a minaret, a water tank
    x = 0
    k = 0
    while x < W - 30:
        kind = k % 7
        bw = rnd.randint(60, 120)
        bh = rnd.randint(60, 140)
        s = rect(x, H - bh, bw, bh + 2, CITY, stroke=None)
        if kind == 2:      # dome on a drum
            s += rect(x + bw * 0.2, H - bh - 14, bw * 0.6, 16, CITY, stroke=None)
            s += path("M%s,%s A%s,%s 0 0 1 %s,%s Z" % (f(x + bw * 0.2), f(H - bh - 12), f(bw * 0.3), f(bw * 0.3),
                                                       f(x + bw * 0.8), f(H - bh - 12)), CITY, stroke=None)
            s += rect(x + bw * 0.5 - 1.5, H - bh - 12 - bw * 0.3 - 12, 3, 14, CITY, stroke=None)
        elif kind == 4:    # minaret
            s += rect(x + bw - 18, H - bh - 70, 14, 72, CITY, stroke=None)
            s += rect(x + bw - 22, H - bh - 50, 22, 6, CITY, stroke=None)
            s += poly([(x + bw - 20, H - bh - 70), (x + bw - 11, H - bh - 92), (x + bw - 2, H - bh - 70)], CITY, stroke=None)
        elif kind == 5:    # water tank on legs
            s += rect(x + 14, H - bh - 30, 4, 32, CITY, stroke=None)
            s += rect(x + 42, H - bh - 30, 4, 32, CITY, stroke=None)
            s += rect(x + 8, H - bh - 50, 44, 24, CITY, rx=6, stroke=None)
        elif kind == 0:    # antenna
            s += rect(x + bw * 0.6, H - bh - 36, 3, 38, CITY, stroke=None)
            s += rect(x + bw * 0.6 - 8, H - bh - 26, 19, 3, CITY, stroke=None)
        if lit:
            for wy in range(int(H - bh + 12), H - 14, 22):
                for wx in range(int(x + 10), int(x + bw - 14), 18):
                    if rnd.random() < 0.22:
                        s += rect(wx, wy, 8, 10, GOLD, stroke=None, fo=0.85)
        front += wrap(s, x, x + bw + 25, W)
        x += bw + rnd.randint(-6, 14)
        k += 1
    # last gap up to the edge closes with a low block that wraps
    front += wrap(rect(W - 40, H - 70, 80, 72, CITY, stroke=None), W - 40, W + 40, W)
    return back + front


def far_city():
    return svg(1653, 256, far_city_body())


def window(x, y, w, h, lit):
    s = rect(x - 3, y - 3, w + 6, h + 6, CREAM, rx=2, sw=2)
    s += rect(x, y, w, h, GOLD if lit else WIN_DARK, stroke=None)
    s += line(x + w / 2, y, x + w / 2, y + h, CREAM, 2.5, cap="butt")
    return s


def awning(x, y, w, c1, c2):
    n = max(3, int(w // 22))
    sw_ = w / n
    s = ""
    for i in range(n):
        c = c1 if i % 2 == 0 else c2
        s += path("M%s,%s L%s,%s L%s,%s Q%s,%s %s,%s Z" % (
            f(x + i * sw_), f(y), f(x + (i + 1) * sw_), f(y), f(x + (i + 1) * sw_ + 4), f(y + 26),
            f(x + (i + 0.5) * sw_ + 2), f(y + 34), f(x + i * sw_ + 4), f(y + 26)), c, stroke=None)
    s += path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(x), f(y), f(x + w), f(y), f(x + w + 4), f(y + 26), f(x + 4), f(y + 26)),
              None, sw=2.5)
    return s


def tree(x, base, h, s=1.0):
    t = rect(x - 5 * s, base - h * 0.45, 10 * s, h * 0.45 + 2, TRUNK, sw=2.5)
    t += circle(x, base - h * 0.62, 30 * s, GREEN_D, sw=2.5)
    t += circle(x - 20 * s, base - h * 0.55, 22 * s, GREEN, sw=2.5)
    t += circle(x + 18 * s, base - h * 0.72, 24 * s, GREEN, sw=2.5)
    t += circle(x - 4 * s, base - h * 0.85, 24 * s, GREEN, sw=2.5)
    t += circle(x - 8 * s, base - h * 0.88, 9 * s, "#7cc46f", stroke=None)
    return t


def building(x, w, h, H, body, trim, lit_seed, shop=None):
    rnd = random.Random(lit_seed)
    top = H - h
    s = rect(x, top, w, h + 4, body, sw=2.5)
    s += rect(x + w - 12, top, 12, h + 4, trim, stroke=None, fo=0.55)   # side shade
    s += rect(x - 4, top - 8, w + 8, 12, trim, rx=3, sw=2.5)              # parapet
    floors = int((h - 110) // 70)
    for fl in range(floors):
        wy = top + 28 + fl * 70
        nwin = max(1, int((w - 30) // 56))
        gap = (w - nwin * 30) / (nwin + 1)
        for i in range(nwin):
            wx = x + gap + i * (30 + gap)
            s += window(wx, wy, 30, 36, rnd.random() < 0.45)
            s += rect(wx - 6, wy + 40, 42, 6, trim, rx=2, sw=2)            # sill
    # ground floor: door and a shop window or a shutter
    gy = H - 82
    s += rect(x + 14, gy, 34, 82, "#6c5b7b", rx=3, sw=2.5)
    s += circle(x + 41, gy + 44, 2.5, GOLD, stroke=None)
    if shop:
        c1, c2, kind = shop
        s += rect(x + 60, gy + 8, w - 80, 62, GOLD if kind else WIN_DARK, rx=3, sw=2.5)
        if kind:
            for i in range(3):
                s += circle(x + 80 + i * 22, gy + 58, 8, [RED, GREEN, "#f29e0c"][i], sw=2)
        else:
            for yy in range(int(gy + 16), int(gy + 68), 10):
                s += line(x + 62, yy, x + w - 22, yy, "#6c5b7b", 2)
        s += awning(x + 50, gy - 30, w - 58, c1, c2)
        s += rect(x + 56, gy - 64, w - 70, 26, CREAM, rx=4, sw=2.5)     # blank sign board
        s += rect(x + 66, gy - 56, (w - 90) * 0.55, 10, c1, rx=5, stroke=None)
    return s


def near_buildings_body(W=1658, H=384):
    items = [
        # x, width, height, body, trim, shop
        (80, 180, 280, PINK, PINK_D, (RED, CREAM, 1)),
        (270, 160, 215, PEACH, PEACH_D, (GREEN, CREAM, 0)),
        (490, 200, 320, PINK, PINK_D, None),
        (700, 170, 240, PEACH, PEACH_D, (RED, CREAM, 1)),
        (920, 190, 290, PINK, PINK_D, (GREEN, CREAM, 1)),
        (1120, 150, 210, PEACH, PEACH_D, None),
        (1335, 195, 270, PINK, PINK_D, (RED, CREAM, 0)),
        (1540, 190, 235, PEACH, PEACH_D, (GREEN, CREAM, 1)),   # crosses the right edge
    ]
    s = ""
    for i, (x, w, h, body, trim, shop) in enumerate(items):
        s += wrap(building(x, w, h, H, body, trim, 11 + i, shop), x - 6, x + w + 6, W)
    for tx, th, ts in [(455, 190, 1.0), (885, 160, 0.85), (1300, 200, 1.05)]:
        s += tree(tx, H + 2, th, ts)
    # a lamp post between houses
    for lx in [1095, 600]:
        s += rect(lx - 3, H - 200, 6, 202, "#6c5b7b", sw=2)
        s += path("M%s,%s Q%s,%s %s,%s" % (f(lx), f(H - 198), f(lx), f(H - 214), f(lx + 22), f(H - 212)), None, stroke="#6c5b7b", sw=5)
        s += circle(lx + 24, H - 208, 7, GOLD, sw=2)
    return s


def near_buildings():
    return svg(1658, 384, near_buildings_body())


def chai_glass(x, y, s=1.0):
    b = poly([(x, y), (x + 46 * s, y), (x + 40 * s, y + 64 * s), (x + 6 * s, y + 64 * s)], "#ffffff", fo=0.9, sw=2.5)
    b += poly([(x + 3 * s, y + 16 * s), (x + 43 * s, y + 16 * s), (x + 40 * s, y + 62 * s), (x + 6 * s, y + 62 * s)], "#c8813a", stroke=None)
    b += poly([(x + 3 * s, y + 16 * s), (x + 43 * s, y + 16 * s), (x + 42.4 * s, y + 24 * s), (x + 3.6 * s, y + 24 * s)], "#e0a35a", stroke=None)
    b += poly([(x, y), (x + 46 * s, y), (x + 40 * s, y + 64 * s), (x + 6 * s, y + 64 * s)], None, sw=2.5)
    for i in range(3):
        sx = x + (10 + 13 * i) * s
        b += path("M%s,%s q%s,%s 0,%s q%s,%s 0,%s" % (f(sx), f(y - 6 * s), f(-8 * s), f(-8 * s), f(-16 * s), f(8 * s), f(-8 * s), f(-16 * s)),
                  None, stroke="#ffffff", sw=3.5 * s, so=0.85)
    return b


def small_bike(x, y, s, frame=RED, wheel=OUT):
    """A simple side-view bicycle; (x, y) = rear hub, wheelbase 60*s."""
    r = 20 * s
    b = circle(x, y, r, None, stroke=wheel, sw=4 * s)
    b += circle(x + 60 * s, y, r, None, stroke=wheel, sw=4 * s)
    fr = [(x, y), (x + 26 * s, y), (x + 18 * s, y - 26 * s), (x, y)]
    b += limb([(x, y), (x + 26 * s, y), (x + 18 * s, y - 26 * s), (x, y)], frame, 4 * s, ow=1.5 * s)
    b += limb([(x + 26 * s, y), (x + 52 * s, y - 26 * s), (x + 60 * s, y)], frame, 4 * s, ow=1.5 * s)
    b += limb([(x + 18 * s, y - 26 * s), (x + 52 * s, y - 26 * s)], frame, 4 * s, ow=1.5 * s)
    b += limb([(x + 52 * s, y - 26 * s), (x + 50 * s, y - 34 * s), (x + 42 * s, y - 36 * s)], OUT, 3 * s, outline=None)
    b += limb([(x + 12 * s, y - 30 * s), (x + 24 * s, y - 30 * s)], OUT, 4 * s, outline=None)
    b += circle(x + 26 * s, y, 4 * s, OUT, stroke=None)
    return b


def billboards():
    W, H = 826, 256
    x0, y0, bw, bh = 230, 18, 380, 160
    s = rect(x0 + 60, y0 + bh - 4, 14, H - y0 - bh + 6, "#6c5b7b", sw=2.5)
    s += rect(x0 + bw - 74, y0 + bh - 4, 14, H - y0 - bh + 6, "#6c5b7b", sw=2.5)
    s += line(x0 + 67, y0 + bh + 30, x0 + bw - 67, y0 + bh + 30, "#6c5b7b", 5)
    s += rect(x0 - 8, y0 - 8, bw + 16, bh + 16, RED, rx=10, sw=3)
    s += rect(x0, y0, bw, bh, CREAM, rx=6, sw=2.5)
    s += rect(x0, y0 + bh - 34, bw, 34, "#ffca3a", stroke=None)
    s += rect(x0, y0, bw, bh, None, rx=6, sw=2.5)
    s += chai_glass(x0 + 36, y0 + 58, 1.15)
    s += chai_glass(x0 + 100, y0 + 74, 0.9)
    # a kettle
    kx, ky = x0 + 180, y0 + 70
    s += path("M%s,%s q-22,-6 -26,-26" % (f(kx + 4), f(ky + 30)), None, stroke=OUT, sw=9)
    s += path("M%s,%s q-22,-6 -26,-26" % (f(kx + 4), f(ky + 30)), None, stroke="#4cc9f0", sw=5)
    s += ellipse(kx + 30, ky + 34, 30, 30, "#4cc9f0", sw=2.5)
    s += ellipse(kx + 38, ky + 26, 10, 10, "#8fe0f7", stroke=None)
    s += rect(kx + 16, ky - 2, 28, 10, "#2f9fc4", rx=4, sw=2.5)
    s += path("M%s,%s q22,-30 44,0" % (f(kx + 8), f(ky + 8)), None, stroke=OUT, sw=4)
    # bicycle delivering chai
    s += small_bike(x0 + 260, y0 + 104, 1.0, RED)
    s += rect(x0 + 240, y0 + 60, 36, 22, "#c8813a", rx=3, sw=2.5)
    s += line(x0 + 252, y0 + 82, x0 + 270, y0 + 82, OUT, 2)
    # speed lines
    for i, yy in enumerate([y0 + 30, y0 + 44]):
        s += line(x0 + 290 - 10 * i, yy, x0 + 350 - 10 * i, yy, "#ff7e67", 5)
    s += rect(x0 + 20, y0 + bh - 24, 160, 12, RED, rx=6, stroke=None)
    s += rect(x0 + 200, y0 + bh - 24, 90, 12, "#6c5b7b", rx=6, stroke=None)
    # lamps on top
    for lx in [x0 + 80, x0 + bw - 80]:
        s += line(lx, y0 - 8, lx, y0 - 14, OUT, 3)
        s += rect(lx - 12, y0 - 18, 24, 8, "#6c5b7b", rx=3, sw=2)
    return svg(W, H, s)


def road_body(W=1760, H=192):
    s = rect(0, 0, W, H, ROAD, stroke=None)
    s += rect(0, H - 28, W, 28, ROAD_D, stroke=None)
    # kerb stones at the very top: alternating cream and dark blocks
    kh = 16
    n = W // 40
    for i in range(n):
        s += rect(i * 40, 0, 40, kh, CREAM if i % 2 == 0 else "#6c5b7b", stroke=None)
    s += rect(0, kh, W, 5, "#2b2140", stroke=None)
    s += rect(0, kh + 5, W, 6, ROAD_D, stroke=None)
    # lane dashes, period 220 px (8 per tile)
    for i in range(W // 220):
        s += rect(i * 220 + 30, 96, 120, 10, LANE, rx=4, stroke=None)
    # patches and a manhole so the scrolling reads
    rnd = random.Random(3)
    for i in range(14):
        x = rnd.randint(0, W - 60)
        y = rnd.randint(36, H - 40)
        if 84 < y < 118:
            continue
        s += ellipse(x, y, rnd.randint(10, 30), rnd.randint(3, 6), ROAD_D, stroke=None)
    for mx in [520, 1380]:
        s += ellipse(mx, 150, 34, 9, "#2f2d40", sw=2)
        s += line(mx - 22, 150, mx + 22, 150, ROAD, 2)
    return s


def road():
    return svg(1760, 192, road_body())


def busstop():
    W = H = 192
    s = ""
    s += rect(18, 40, 8, H - 40, "#6c5b7b", sw=2.5)
    s += rect(160, 40, 8, H - 40, "#6c5b7b", sw=2.5)
    s += rect(30, 48, 126, 104, "#7df9ff", fo=0.35, sw=2.5)          # glass back wall
    s += line(70, 60, 52, 100, "#ffffff", 3, so=0.7)
    s += rect(8, 28, 176, 20, "#4cc9f0", rx=5, sw=2.5)               # roof
    s += rect(8, 40, 176, 8, "#2f9fc4", stroke=None)
    s += rect(8, 28, 176, 20, None, rx=5, sw=2.5)
    s += rect(40, 138, 110, 10, "#c06c84", rx=3, sw=2.5)             # bench
    s += rect(50, 148, 6, 40, "#6c5b7b", sw=2)
    s += rect(134, 148, 6, 40, "#6c5b7b", sw=2)
    s += rect(174, 14, 4, 178, "#6c5b7b", sw=2)                      # sign pole
    s += circle(176, 16, 13, "#ffca3a", sw=2.5)
    s += rect(169, 9, 14, 10, "#2b2140", rx=2, stroke=None)          # bus pictogram
    s += rect(171, 11, 4, 4, "#ffca3a", stroke=None)
    s += rect(177, 11, 4, 4, "#ffca3a", stroke=None)
    s += circle(172, 20, 1.6, "#2b2140", stroke=None)
    s += circle(180, 20, 1.6, "#2b2140", stroke=None)
    s += rect(36, 60, 44, 56, CREAM, rx=3, sw=2)                     # poster
    s += circle(58, 80, 12, RED, stroke=None)
    s += rect(44, 100, 28, 6, "#6c5b7b", rx=3, stroke=None)
    return svg(W, H, s)


def teastall():
    W, H = 224, 192
    s = ""
    # cart body on wheels
    s += rect(20, 100, 150, 56, "#c06c84", rx=4, sw=2.5)
    s += rect(20, 140, 150, 16, "#a65a72", stroke=None)
    s += rect(20, 100, 150, 56, None, rx=4, sw=2.5)
    s += rect(34, 110, 122, 22, CREAM, rx=4, sw=2)
    for i in range(5):
        s += chai_glass(44 + i * 22, 112, 0.28)
    s += circle(50, 170, 18, "#6c5b7b", sw=2.5)
    s += circle(50, 170, 6, "#ffca3a", sw=2)
    s += circle(140, 170, 18, "#6c5b7b", sw=2.5)
    s += circle(140, 170, 6, "#ffca3a", sw=2)
    s += line(170, 130, 210, 118, "#6c5b7b", 5)                      # handle
    s += rect(24, 40, 6, 62, "#6c5b7b", sw=2)
    s += rect(160, 40, 6, 62, "#6c5b7b", sw=2)
    s += awning(12, 28, 166, RED, CREAM)
    # stove and kettle on the counter
    s += rect(120, 86, 34, 14, "#3d3b4f", sw=2)
    s += ellipse(137, 74, 16, 13, "#4cc9f0", sw=2.5)
    s += path("M122,72 q-10,-2 -12,-12", None, stroke=OUT, sw=3)
    s += path("M130,56 q-4,-8 2,-14 M140,56 q-4,-8 2,-14", None, stroke="#ffffff", sw=3, so=0.8)
    # stool
    s += rect(186, 150, 30, 8, "#7a4e3a", rx=3, sw=2)
    s += rect(190, 158, 5, 32, "#7a4e3a", sw=1.5)
    s += rect(207, 158, 5, 32, "#7a4e3a", sw=1.5)
    return svg(W, H, s)
