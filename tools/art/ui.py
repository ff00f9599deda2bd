"""Overlay pictures: panels, buttons, icon buttons, HUD icons, logo, home backdrop, help
illustrations, shop marks, simulated advert creatives, service screens, slideshow cards and
the application icon."""
import math
import svglib
from svglib import *
import world
import figures
import items

DARK = "#2b2140"
BTN = {"green": ("#8ac926", "#6ea61c"), "orange": ("#f29e0c", "#c97d05"), "blue": ("#4cc9f0", "#2f9fc4"),
       "red": ("#ff595e", "#d9434b")}


def panel(w, h):
    s = rect(2, 2, w - 4, h - 4, DARK, rx=16, fo=0.85, stroke="#8a7aa0", sw=3)
    s += rect(9, 9, w - 18, h - 18, None, rx=11, stroke="#ffffff", sw=1.5, so=0.12)
    return svg(w, h, s)


def button(kind):
    c, d = BTN[kind]
    s = rect(4, 10, 232, 82, d, rx=40, stroke=None)
    s += rect(4, 4, 232, 76, c, rx=38, stroke=None)
    s += rect(26, 14, 150, 10, "#ffffff", rx=5, fo=0.3, stroke=None)
    s += rect(4, 4, 232, 88, None, rx=42, sw=4)
    return svg(240, 96, s)


def button_done():
    # A finished row: a flat dark badge with a gold rim, no raised edge and no
    # shine, so it reads as a state, not as something to press.
    s = rect(6, 10, 228, 72, "#3d3b4f", rx=36, fo=0.9, stroke="#e0b43a", sw=4)
    return svg(240, 96, s)


def button_idle():
    # A button that cannot do anything yet: the same pill, flat and grey.
    s = rect(4, 10, 232, 82, "#4a4458", rx=40, stroke=None)
    s += rect(4, 10, 232, 76, "#7d7690", rx=38, stroke=None)
    s += rect(4, 10, 232, 82, None, rx=40, sw=4, so=0.6)
    return svg(240, 96, s)


# ---- round icon buttons ---------------------------------------------------------------
def wpoly(p, sw=4):
    return poly(p, "#ffffff", sw=sw)


def wlimb(p, w):
    return limb(p, "#ffffff", w, ow=3.5)


def picto(name, cx=56.0, cy=53.0):
    s = ""
    if name == "play":
        s = wpoly([(cx - 12, cy - 20), (cx - 12, cy + 20), (cx + 20, cy)])
    elif name == "resume":
        s = rect(cx - 24, cy - 19, 9, 38, "#ffffff", rx=3, sw=4) + wpoly([(cx - 6, cy - 20), (cx - 6, cy + 20), (cx + 24, cy)])
    elif name == "pause":
        s = rect(cx - 17, cy - 20, 12, 40, "#ffffff", rx=4, sw=4) + rect(cx + 5, cy - 20, 12, 40, "#ffffff", rx=4, sw=4)
    elif name == "home":
        s = wpoly([(cx - 26, cy - 2), (cx, cy - 25), (cx + 26, cy - 2), (cx + 19, cy - 2), (cx + 19, cy + 22),
                   (cx - 19, cy + 22), (cx - 19, cy - 2)])
        s += rect(cx - 7, cy + 6, 14, 16, "#6c5b7b", rx=2, sw=3)
    elif name == "restart":
        arc = arc_pts(cx, cy + 1, 20, 20, -60, 230, 20)
        s = wlimb(arc, 8)
        a = arc[0]
        s += wpoly([(a[0] - 12, a[1] - 10), (a[0] + 9, a[1] - 6), (a[0] - 2, a[1] + 13)], sw=3.5)
    elif name in ("sound_on", "sound_off"):
        s = wpoly([(cx - 26, cy - 9), (cx - 14, cy - 9), (cx, cy - 22), (cx, cy + 22), (cx - 14, cy + 9), (cx - 26, cy + 9)])
        if name == "sound_on":
            s += wlimb(arc_pts(cx + 4, cy, 12, 12, -50, 50, 8), 5)
            s += wlimb(arc_pts(cx + 4, cy, 23, 23, -50, 50, 10), 5)
        else:
            s += wlimb([(cx + 8, cy - 12), (cx + 28, cy + 12)], 6) + wlimb([(cx + 28, cy - 12), (cx + 8, cy + 12)], 6)
    elif name == "help":
        h = 46
        s = text("?", cx - 0.45 * h * 0.7 - 5, cy - h / 2, h, "#ffffff", weight=0.2, ow=3.5)
    elif name == "shop":
        s = wlimb([(cx - 28, cy - 20), (cx - 20, cy - 20), (cx - 12, cy + 10), (cx + 18, cy + 10)], 5)
        s += wpoly([(cx - 16, cy - 12), (cx + 26, cy - 12), (cx + 20, cy + 4), (cx - 11, cy + 4)], sw=3.5)
        s += circle(cx - 8, cy + 19, 5, "#ffffff", sw=3.5) + circle(cx + 14, cy + 19, 5, "#ffffff", sw=3.5)
    elif name == "leaderboard":
        s = rect(cx - 27, cy - 2, 17, 24, "#ffffff", rx=2, sw=3.5)
        s += rect(cx - 9, cy - 18, 18, 40, "#ffd23f", rx=2, sw=3.5)
        s += rect(cx + 10, cy + 6, 17, 16, "#ffffff", rx=2, sw=3.5)
        s += poly(star_pts(cx, cy - 28, 7, 3, 5), "#ffffff", sw=2.5)
    elif name == "achievements":
        s = trophy_shape(cx, cy - 2, 1.0, "#ffffff", "#ffffff")
    elif name == "signout":
        s = wlimb([(cx + 4, cy - 22), (cx - 22, cy - 22), (cx - 22, cy + 22), (cx + 4, cy + 22)], 6)
        s += wlimb([(cx - 8, cy), (cx + 20, cy)], 7)
        s += wpoly([(cx + 14, cy - 12), (cx + 28, cy), (cx + 14, cy + 12)], sw=3.5)
    elif name == "close":
        s = wlimb([(cx - 17, cy - 17), (cx + 17, cy + 17)], 9) + wlimb([(cx + 17, cy - 17), (cx - 17, cy + 17)], 9)
    elif name == "video":
        s = rect(cx - 28, cy - 16, 36, 32, "#ffffff", rx=6, sw=3.5)
        s += wpoly([(cx + 10, cy - 5), (cx + 27, cy - 15), (cx + 27, cy + 15), (cx + 10, cy + 5)], sw=3.5)
        s += poly([(cx - 16, cy - 8), (cx - 16, cy + 8), (cx - 3, cy)], "#ff595e", stroke=None)
    elif name == "ad":
        h = 36
        w = text_width("AD", h, 0.24, 0.14)
        s = text("AD", cx - w / 2, cy - h / 2, h, "#ffffff", weight=0.24, gap=0.14, ow=3.5)
    return s


ICON_COL = {"play": "green", "resume": "green", "pause": "blue", "home": "orange", "restart": "orange",
            "sound_on": ("#6c5b7b", "#574869"), "sound_off": ("#6c5b7b", "#574869"), "help": "blue",
            "shop": ("#b5179e", "#8c0f7a"), "leaderboard": "orange", "achievements": ("#e09b12", "#b87c08"),
            "signout": ("#c06c84", "#a65a72"), "close": "red", "video": "red", "ad": "blue"}


def icon_button(name):
    c = ICON_COL[name]
    c, d = BTN[c] if isinstance(c, str) else c
    s = circle(56, 58, 50, d, stroke=None)
    s += circle(56, 53, 46, c, stroke=None)
    s += path("M24,40 A34,34 0 0 1 50,20", None, stroke="#ffffff", sw=6, so=0.35)
    s += ellipse(56, 56, 52, 52, None, sw=4)
    s += picto(name)
    return svg(112, 112, s)


# ---- HUD ------------------------------------------------------------------------------
def flag_picto(cx, cy, k=1.0):
    s = limb([(cx - 18 * k, cy - 26 * k), (cx - 18 * k, cy + 28 * k)], "#f6e7c1", 5 * k, ow=2.5)
    fl = [(cx - 16 * k, cy - 26 * k), (cx + 24 * k, cy - 26 * k), (cx + 24 * k, cy + 2 * k), (cx - 16 * k, cy + 2 * k)]
    s += poly(fl, "#ffffff", sw=2.5)
    sq = 10 * k
    for i in range(4):
        for j in range(2):
            if (i + j) % 2 == 0:
                x0, y0 = cx - 16 * k + i * sq, cy - 26 * k + j * 14 * k
                s += rect(x0, y0, sq, 14 * k, DARK, stroke=None)
    s += poly(fl, None, sw=2.5)
    return s


def hud(kind, glow=False):
    if kind == "coin":
        return svg(64, 64, items.coin_body(32, 32, 28))
    if kind == "distance":
        return svg(64, 64, flag_picto(34, 32, 1.0))
    return svg(72, 72, items.badge(36, 36, 29 if glow else 32, kind, "#ffca3a" if glow else None))


def bars():
    back = rect(2, 2, 396, 36, DARK, rx=18, fo=0.85, stroke="#8a7aa0", sw=3)
    fill = rect(0, 0, 400, 40, "#f29e0c", rx=20, stroke=None)
    fill += rect(0, 0, 400, 32, "#ffd23f", rx=16, stroke=None)
    fill += rect(16, 7, 368, 7, "#ffe98a", rx=3.5, stroke=None)
    return svg(400, 40, back), svg(400, 40, fill)


def crash_overlay():
    s = rect(0, 0, 1280, 720, "#ff595e", fo=0.35, stroke=None)
    s += poly(star_pts(640, 360, 300, 150, 12, -80), "#ffffff", fo=0.85, sw=6)
    s += poly(star_pts(640, 360, 220, 115, 10, -70), "#ffca3a", sw=5)
    s += poly(star_pts(640, 360, 130, 70, 8, -60), "#ff595e", sw=5)
    for a in range(0, 360, 30):
        t = math.radians(a + 15)
        s += line(640 + 330 * math.cos(t), 360 + 330 * math.sin(t), 640 + 420 * math.cos(t), 360 + 420 * math.sin(t),
                  "#ffffff", 10, so=0.7)
    return svg(1280, 720, s)


def logo():
    s = ""
    h = 78
    s += text("KOVAN", 40, 26, h, "#ffd23f", weight=0.26, gap=0.16, ow=6, shadow=("#f29e0c", 0, 7))
    s += text("CYCLING", 40, 124, h, "#ffd23f", weight=0.26, gap=0.16, ow=6, shadow=("#f29e0c", 0, 7))
    # little bicycle with speed lines to the right of KOVAN
    s += g(world.small_bike(0, 0, 1.0, "#ff595e", DARK), "translate(582,76) scale(1.5)")
    return svg(720, 220, s)


def street_backdrop(detail=True):
    s = world.sky_body()
    s += g(world.far_city_body(lit=True), "translate(-200,300) scale(1,1.1)")
    if detail:
        s += g(world.near_buildings_body(), "translate(-300,228)")
    s += g(world.road_body(), "translate(0,612)")
    return s


def home_background():
    s = world.sky_body()
    s += g(world.far_city_body(), "translate(-120,330)")
    s += g(world.road_body(), "translate(0,590)")
    # shops only at the sides so the middle stays calm
    nb = world.near_buildings_body()
    s += g(nb, "translate(-80,206)") if False else ""
    s += world.tree(90, 592, 230, 1.2) + world.tree(1200, 592, 200, 1.1)
    s += g(world.busstop()[world.busstop().index(">", 10) + 1:world.busstop().rindex("</svg>")], "translate(960,400)")
    # a parked bicycle with a stand, and a tea glass on the kerb
    bike = world.small_bike(0, 0, 1.0, "#4cc9f0", DARK)
    s += g(bike, "translate(170,560) scale(1.6)")
    s += line(170 + 42, 560, 170 + 30, 590, DARK, 4)
    s += world.chai_glass(330, 558, 0.45)
    return svg(1280, 720, s)


def hand(cx, tip_y, k=1.0):
    """A hand with the index finger pointing up, finger tip at (cx, tip_y)."""
    skin = "#f8c9a0"
    s = rect(cx - 7 * k, tip_y, 14 * k, 52 * k, skin, rx=7 * k, sw=3)
    s += rect(cx - 8 * k, tip_y + 40 * k, 48 * k, 50 * k, skin, rx=14 * k, sw=3)
    for i in range(3):
        s += rect(cx + (6 + i * 11) * k, tip_y + (30 + i * 3) * k, 11 * k, 24 * k, skin, rx=5.5 * k, sw=2.5)
    s += ellipse(cx - 12 * k, tip_y + 62 * k, 8 * k, 16 * k, skin, sw=2.5)
    s += rect(cx - 7 * k + 1.5, tip_y + 36 * k, 11 * k, 14 * k, skin, stroke=None)
    s += rect(cx - 3 * k, tip_y + 4 * k, 6 * k, 6 * k, "#ffffff", rx=3 * k, fo=0.7, stroke=None)
    return s


def ripples(cx, cy, k=1.0, col="#ffffff"):
    s = ""
    for r in (10, 20):
        s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(cx - r * k), f(cy - 2), f(r * k), f(r * k), f(cx + r * k), f(cy - 2)),
                  None, stroke=col, sw=4)
    return s


def rider_small(x, y_bottom, k, theta=20, jump=False):
    body = figures.rider_jump() if jump else figures.rider_ride(0)
    body = body[body.index(">", body.index("<svg")) + 1:body.rindex("</svg>")]
    wheels = "".join(g(figures.wheel_body(), "translate(%s,%s)" % (f(hx - 27), f(hy - 27)))
                     for hx, hy in (figures.REAR, figures.FRONT))
    return g(wheels + body, "translate(%s,%s) scale(%s)" % (f(x), f(y_bottom - 128 * k), f(k)))


def help_tap():
    W, H = 520, 300
    s = rect(0, 250, W, 50, "#3d3b4f", stroke=None) + rect(0, 250, W, 8, "#f6e7c1", stroke=None)
    # the jump arc: a first tap lifts the rider, a second tap in the air lifts him again
    def bez(p0, c, p1, n):
        return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
                 (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]) for t in [i / n for i in range(n + 1)]]
    t1, t2 = (112, 222), (210, 122)
    pts_all = bez(t1, (140, 120), t2, 14) + bez(t2, (280, -20), (400, 250), 28)[1:]
    for i in range(0, len(pts_all) - 1, 2):
        s += line(pts_all[i][0], pts_all[i][1], pts_all[i + 1][0], pts_all[i + 1][1], "#ffffff", 4)
    s += rider_small(10, 252, 0.7)
    for (x, y), n in ((t1, 1), (t2, 2)):
        s += circle(x, y, 15, "#ffca3a", sw=3)
        s += text("2", x - 5.5, y - 7, 14, DARK, outline=None, weight=0.22) if n == 2 else line(x, y - 6, x, y + 6, DARK, 3.5)
    s += rider_small(250, 104, 0.55, jump=True)
    s += hand(430, 150, 1.0)
    s += ripples(430, 140)
    return svg(W, H, s)


def help_pickups():
    W, H = 520, 300
    s = ""
    kinds = ["2x", "3x", "diamond", "parachute", "star", "magnet"]
    for i, k in enumerate(kinds):
        cx = 46 + i * 85.6
        s += ellipse(cx, 196, 30, 6, DARK, fo=0.3, stroke=None)
        s += items.badge(cx, 150, 36, k)
    s += poly(star_pts(30, 80, 10, 3, 4, 0), "#ffffff", stroke=None)
    s += poly(star_pts(490, 100, 8, 2.5, 4, 0), "#ffffff", stroke=None)
    return svg(W, H, s)


def mark(on):
    if on:
        s = circle(18, 18, 15, "#6ea61c", sw=2.5) + circle(18, 16.5, 12, "#8ac926", stroke=None)
        s += circle(14, 12.5, 3.5, "#ffffff", fo=0.6, stroke=None) + circle(18, 18, 15, None, sw=2.5)
    else:
        s = circle(18, 18, 15, "#8a8499", sw=2.5) + circle(18, 18, 8, "#5f5a70", stroke=None)
    return svg(36, 36, s)


def samosa(px=64):
    k = px / 64.0
    s = ellipse(32, 58, 24, 3.5, DARK, fo=0.3, stroke=None)
    tri = [(32, 6), (58, 54), (6, 54)]
    s += path("M32,5 Q36,5 38,10 L58,49 Q60,55 54,56 L10,56 Q4,55 6,49 L26,10 Q28,5 32,5 Z", "#e8a23a", sw=2.5)
    s += path("M30,12 Q24,30 12,50 L20,50 Q28,32 32,14 Z", "#f7c25a", stroke=None)
    s += path("M8,50 L56,50 Q57,54 53,54 L11,54 Q7,54 8,50 Z", "#d48a22", stroke=None)
    s += path("M32,5 Q36,5 38,10 L58,49 Q60,55 54,56 L10,56 Q4,55 6,49 L26,10 Q28,5 32,5 Z", None, sw=2.5)
    for i in range(6):
        y = 15 + i * 6.5
        x = 32 + (y - 5) * 0.5
        s += line(x - 4, y + 1, x - 1, y - 2, "#b87318", 1.8)
    for x, y in ((22, 44), (40, 40), (28, 30), (46, 48)):
        s += circle(x, y, 1.3, "#b87318", stroke=None)
    return svg(px, px, g(s, "scale(%s)" % f(k)) if k != 1 else s)


def trophy_shape(cx, cy, k, cup, handles, star=None):
    s = limb(arc_pts(cx - 16 * k, cy - 8 * k, 10 * k, 10 * k, 90, 270, 8), handles, 4.5 * k, ow=3)
    s += limb(arc_pts(cx + 16 * k, cy - 8 * k, 10 * k, 10 * k, -90, 90, 8), handles, 4.5 * k, ow=3)
    s += path("M%s,%s L%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        f(cx - 19 * k), f(cy - 22 * k), f(cx + 19 * k), f(cy - 22 * k), f(cx + 19 * k), f(cy + 6 * k), f(cx), f(cy + 10 * k),
        f(cx - 19 * k), f(cy + 6 * k), f(cx - 19 * k), f(cy - 22 * k)), cup, sw=3.5)
    s += rect(cx - 4 * k, cy + 8 * k, 8 * k, 12 * k, cup, sw=3)
    s += rect(cx - 15 * k, cy + 19 * k, 30 * k, 8 * k, cup, rx=2 * k, sw=3.5)
    if star:
        s += poly(star_pts(cx, cy - 8 * k, 8 * k, 3.5 * k, 5), star, sw=2)
    return s


def trophy(unlocked):
    if unlocked:
        s = circle(40, 40, 37, "#ffe98a", sw=3) + circle(40, 40, 30, "#fff3b0", stroke=None)
        s += trophy_shape(40, 40, 1.05, "#ffd23f", "#f29e0c", "#ffffff")
        s += poly(star_pts(14, 16, 5, 1.6, 4, 0), "#ffffff", stroke=None)
    else:
        s = circle(40, 40, 37, "#d6d1de", sw=3)
        s += trophy_shape(40, 40, 1.05, "#a39cb3", "#8a8499")
        s += rect(46, 46, 22, 18, "#6c5b7b", rx=3, sw=2.5)
        s += limb(arc_pts(57, 46, 7, 8, 180, 360, 8), "#8a8499", 3, ow=2)
        s += circle(57, 54, 2.4, "#2b2140", stroke=None)
    return svg(80, 80, s)


def services_panel():
    W, H = 900, 560
    s = rect(6, 12, W - 12, H - 16, "#c9b89a", rx=26, stroke=None)
    s += rect(6, 6, W - 12, H - 16, "#fbf3e0", rx=26, sw=3)
    s += path("M6,32 A26,26 0 0 1 32,6 L868,6 A26,26 0 0 1 894,32 L894,96 L6,96 Z", "#6c5b7b", sw=3)
    s += rect(40, 36, 200, 14, "#8a7aa0", rx=7, stroke=None)
    for i in range(5):
        y = 120 + i * 84
        s += rect(30, y, W - 60, 72, "#ffffff" if i % 2 == 0 else "#f6e7c1", rx=14, stroke="#e3d5b8", sw=2)
    return svg(W, H, s)


# ---- simulated advert creatives -------------------------------------------------------
def ad_tag(x, y, col="#ffffff", bg=DARK):
    s = rect(x, y, 64, 30, bg, rx=6, fo=0.8, stroke=None)
    s += text("AD", x + 12, y + 7, 16, col, outline=None, weight=0.24, gap=0.18)
    return s


def juice_box(x, y, k=1.0):
    s = rect(x, y + 14 * k, 60 * k, 86 * k, "#ff9f1c", rx=4, sw=3)
    s += poly([(x, y + 14 * k), (x + 10 * k, y), (x + 50 * k, y), (x + 60 * k, y + 14 * k)], "#ffbf69", sw=3)
    s += rect(x + 44 * k, y + 14 * k, 16 * k, 86 * k, "#e8860c", stroke=None)
    s += rect(x, y + 14 * k, 60 * k, 86 * k, None, rx=4, sw=3)
    s += circle(x + 26 * k, y + 56 * k, 17 * k, "#ffd23f", sw=2.5)
    s += circle(x + 26 * k, y + 56 * k, 11 * k, "#ff9f1c", stroke=None)
    for a in range(0, 360, 60):
        t = math.radians(a)
        s += line(x + 26 * k, y + 56 * k, x + 26 * k + 11 * k * math.cos(t), y + 56 * k + 11 * k * math.sin(t), "#ffd23f", 2)
    s += limb([(x + 40 * k, y + 4 * k), (x + 46 * k, y - 24 * k), (x + 60 * k, y - 30 * k)], "#ff595e", 5 * k, ow=2.5)
    return s


def orange_slice(cx, cy, r):
    s = circle(cx, cy, r, "#ff9f1c", sw=3) + circle(cx, cy, r * 0.8, "#ffd23f", stroke=None)
    for a in range(0, 360, 45):
        t = math.radians(a)
        s += line(cx, cy, cx + r * 0.8 * math.cos(t), cy + r * 0.8 * math.sin(t), "#ff9f1c", 2.5)
    return s


def pill(x, y, w, h, c, d):
    return rect(x, y + 6, w, h, d, rx=h / 2, stroke=None) + rect(x, y, w, h, c, rx=h / 2, stroke=None) + \
        rect(x, y, w, h + 6, None, rx=h / 2, sw=3)


def ad_banner():
    s = rect(0, 0, 1280, 100, "#4cc9f0", stroke=None)
    s += poly([(0, 100), (0, 60), (1280, 20), (1280, 100)], "#2f9fc4", stroke=None)
    for i, x in enumerate(range(60, 1280, 170)):
        s += circle(x, 18 + (i % 2) * 60, 6, "#ffffff", fo=0.35, stroke=None)
    s += juice_box(112, 22, 0.72)
    s += orange_slice(230, 60, 26) + orange_slice(280, 36, 18)
    s += rect(360, 26, 420, 22, "#ffffff", rx=11, stroke=None)
    s += rect(360, 60, 300, 16, "#ffffff", rx=8, fo=0.7, stroke=None)
    s += pill(980, 22, 200, 50, "#8ac926", "#6ea61c")
    s += wpoly([(1066, 34), (1066, 62), (1090, 48)], sw=3)
    s += ad_tag(4, 4)
    return svg(1280, 100, s)


def cricket_bat(x, y, k, rot):
    s = rect(-14 * k, -150 * k, 28 * k, 60 * k, "#3d3b4f", rx=10 * k, sw=3)
    for i in range(5):
        s += line(-14 * k, (-140 + i * 11) * k, 14 * k, (-134 + i * 11) * k, "#6c5b7b", 3)
    s += path("M%s,%s L%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Z" % (
        f(-36 * k), f(-92 * k), f(36 * k), f(-92 * k), f(40 * k), f(150 * k), f(0), f(170 * k), f(-40 * k), f(150 * k),
        f(-36 * k), f(-92 * k)), "#f2d29b", sw=4)
    s += path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(10 * k), f(-90 * k), f(36 * k), f(-92 * k), f(40 * k), f(150 * k),
                                              f(12 * k), f(160 * k)), "#d9b478", stroke=None)
    s += rect(-30 * k, -40 * k, 60 * k, 40 * k, "#ff595e", rx=6 * k, sw=3)
    return g(s, "translate(%s,%s) rotate(%s)" % (f(x), f(y), f(rot)))


def ad_interstitial():
    s = rect(0, 0, 1280, 720, "#5fad56", stroke=None)
    s += rect(0, 0, 1280, 300, "#7df9ff", stroke=None)
    s += rect(0, 240, 1280, 60, "#4a8f43", stroke=None)
    for i in range(16):
        s += rect(i * 80, 200 + (i % 3) * 10, 80, 60, "#6c5b7b" if i % 2 else "#84708f", stroke=None)
    s += rect(0, 250, 1280, 50, "#4a8f43", stroke=None)
    s += poly([(520, 720), (600, 300), (680, 300), (760, 720)], "#d9c48a", stroke=None)
    for x in (612, 640, 668):
        s += rect(x - 5, 250, 10, 70, "#f6e7c1", rx=3, sw=2.5)
    s += circle(640, 140, 90, "#ffd23f", stroke=None, fo=0.5)
    s += cricket_bat(380, 430, 1.3, -25)
    s += circle(900, 360, 56, "#d9434b", sw=4) + path("M858,330 Q900,360 942,390", None, stroke="#ffffff", sw=4)
    s += path("M870,320 Q905,350 950,370", None, stroke="#f6e7c1", sw=2, so=0.6)
    for i, yy in enumerate((330, 360, 390)):
        s += line(1000 + i * 10, yy, 1120 + i * 10, yy, "#ffffff", 8, so=0.8)
    s += poly(star_pts(1080, 150, 90, 60, 14), "#ffca3a", sw=4)
    s += poly(star_pts(1080, 150, 56, 40, 14), "#ff595e", stroke=None)
    s += rect(760, 520, 420, 40, "#ffffff", rx=20, stroke=None)
    s += rect(760, 575, 300, 26, "#ffffff", rx=13, fo=0.7, stroke=None)
    s += pill(790, 620, 300, 70, "#ff595e", "#d9434b")
    s += ad_tag(16, 16)
    return svg(1280, 720, s)


def car(x, y, k=1.0):
    s = ellipse(x + 150 * k, y + 96 * k, 150 * k, 10 * k, DARK, fo=0.3, stroke=None)
    s += path("M%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" % (
        f(x), f(y + 80 * k), f(x), f(y + 46 * k), f(x + 4 * k), f(y + 34 * k), f(x + 40 * k), f(y + 30 * k),
        f(x + 80 * k), f(y - 8 * k), f(x + 90 * k), f(y - 12 * k), f(x + 190 * k), f(y - 10 * k), f(x + 240 * k),
        f(y + 28 * k), f(x + 300 * k), f(y + 40 * k), f(x + 300 * k), f(y + 80 * k)), "#ff595e", sw=4)
    s += path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(x + 92 * k), f(y), f(x + 150 * k), f(y), f(x + 150 * k), f(y + 30 * k),
                                              f(x + 64 * k), f(y + 30 * k)), "#7df9ff", sw=3)
    s += path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(x + 160 * k), f(y), f(x + 186 * k), f(y), f(x + 222 * k), f(y + 30 * k),
                                              f(x + 160 * k), f(y + 30 * k)), "#7df9ff", sw=3)
    s += rect(x + 280 * k, y + 46 * k, 18 * k, 12 * k, "#ffd23f", rx=3, sw=2)
    s += rect(x, y + 62 * k, 300 * k, 10 * k, "#d9434b", stroke=None)
    for wx in (x + 66 * k, x + 236 * k):
        s += circle(wx, y + 80 * k, 30 * k, DARK, sw=3) + circle(wx, y + 80 * k, 13 * k, "#f6e7c1", stroke=None)
    return s


def ad_video(frame):
    s = rect(0, 0, 1280, 720, "#ffb86b", stroke=None)
    s += circle(1000, 240, 120, "#ffd23f", stroke=None)
    s += path("M0,420 Q200,300 420,400 Q640,280 900,380 Q1100,300 1280,380 L1280,720 L0,720 Z", "#8ac926", stroke=None)
    s += path("M0,470 Q300,400 600,460 Q900,390 1280,450 L1280,720 L0,720 Z", "#5fad56", stroke=None)
    s += rect(0, 520, 1280, 200, "#3d3b4f", stroke=None)
    s += rect(0, 520, 1280, 10, "#f6e7c1", stroke=None)
    off = frame * 60
    for i in range(-1, 8):
        s += rect(i * 200 - off, 610, 110, 12, "#f6e7c1", rx=6, stroke=None)
    cx = [120, 480, 840][frame]
    for i, yy in enumerate((430, 460, 490)):
        s += line(cx - 140 + i * 20, yy, cx - 30 + i * 20, yy, "#ffffff", 8, so=0.8)
    s += car(cx, 430, 1.0)
    s += ad_tag(16, 16)
    return svg(1280, 720, s)


def ad_vireo():
    s = rect(0, 0, 1280, 720, "#0b6e4f", stroke=None)
    s += poly([(0, 720), (0, 480), (1280, 260), (1280, 720)], "#08a045", stroke=None)
    for i in range(6):
        s += circle(140 + i * 210, 90 + (i % 2) * 60, 18, "#f4d35e", fo=0.4, stroke=None)
    # headphones
    s += limb(arc_pts(430, 380, 170, 180, 180, 360, 24), "#f4d35e", 34, ow=5)
    for x in (260, 600):
        s += rect(x - 50, 340, 100, 170, "#ee964b", rx=40, sw=5)
        s += rect(x - 30, 360, 60, 130, "#f95738", rx=28, stroke=None)
    s += rect(760, 260, 420, 50, "#faf0ca", rx=25, stroke=None)
    s += rect(760, 330, 320, 30, "#faf0ca", rx=15, fo=0.7, stroke=None)
    s += pill(780, 430, 320, 80, "#f4d35e", "#c9a830")
    s += wpoly([(920, 450), (920, 490), (954, 470)], sw=3)
    s += rect(16, 16, 160, 40, "#faf0ca", rx=20, stroke=None)
    s += text("AD", 110, 26, 20, "#0b6e4f", outline=None, weight=0.24)
    s += poly([(34, 24), (50, 48), (66, 24)], None, stroke="#0b6e4f", sw=6)
    return svg(1280, 720, s)


# ---- slideshow cards ------------------------------------------------------------------
CARD_BOTTOM = 540


def card(body):
    s = street_backdrop(detail=True)
    s += rect(340, 100, 600, CARD_BOTTOM - 100, DARK, rx=28, fo=0.85, stroke="#8a7aa0", sw=4)
    return svg(1280, 720, s + body)


def traffic_light(cx, cy, lit):
    # The pole runs from the housing down to just above the card's lower edge.
    s = rect(cx - 10, cy + 150, 20, CARD_BOTTOM - 16 - (cy + 150), "#6c5b7b", sw=3)
    s += rect(cx - 70, cy - 190, 140, 350, "#3d3b4f", rx=30, sw=5)
    cols = {"red": "#ff595e", "amber": "#ffca3a", "green": "#8ac926"}
    for i, c in enumerate(("red", "amber", "green")):
        y = cy - 100 + i * 110
        on = c == lit
        if on:
            s += circle(cx, y, 64, cols[c], fo=0.35, stroke=None)
        s += circle(cx, y, 44, cols[c] if on else "#57536a", sw=4)
        if on:
            s += circle(cx - 14, y - 14, 12, "#ffffff", fo=0.55, stroke=None)
    return s


def sprites():
    out = {}
    out["01_get_ready"] = card(traffic_light(640, 300, "amber"))
    s = hand(620, 190, 2.6) + ripples(620, 176, 2.6)
    out["02_tap_to_jump"] = card(g(rider_small(0, 0, 1.3, jump=True), "translate(380,330)") + s)
    c = ""
    for i, (x, y) in enumerate([(520, 300), (640, 240), (760, 300), (580, 400), (700, 400), (640, 330)]):
        c += items.coin_body(x, y, 58)
    for x, y in ((450, 200), (840, 220), (820, 440)):
        c += poly(star_pts(x, y, 22, 6, 4, 0), "#ffffff", stroke=None)
    out["03_collect_coins"] = card(c)
    go = traffic_light(520, 300, "green")
    go += g(flag_picto(0, 0, 1.0), "translate(780,300) scale(3.5)")
    out["04_go"] = card(go)
    return out


def app_icon():
    s = circle(128, 128, 122, "#f29e0c", sw=6)
    s += circle(128, 122, 108, "#ffd23f", stroke=None)
    s += path("M48,90 A88,88 0 0 1 110,36", None, stroke="#ffffff", sw=10, so=0.5)
    s += rect(40, 196, 176, 10, "#3d3b4f", rx=5, stroke=None)
    s += rider_small(36, 202, 1.45)
    s += circle(128, 128, 122, None, sw=6)
    return svg(256, 256, s)


def all_ui():
    out = {"panel": panel(600, 400), "panel_small": panel(320, 120)}
    for k in BTN:
        out["button_" + k] = button(k)
    out["button_done"] = button_done()
    out["button_idle"] = button_idle()
    for name in ICON_COL:
        out["icon_" + name] = icon_button(name)
    out["hud_coin"] = hud("coin")
    out["hud_distance"] = hud("distance")
    for k in ("2x", "3x", "magnet", "star", "parachute", "diamond"):
        out["hud_" + k] = hud(k)
    out["hud_magnet_glow"] = hud("magnet", True)
    out["hud_diamond_glow"] = hud("diamond", True)
    out["bar_back"], out["bar_fill"] = bars()
    out["crash_overlay"] = crash_overlay()
    out["logo"] = logo()
    out["home_background"] = home_background()
    out["help_tap"] = help_tap()
    out["help_pickups"] = help_pickups()
    out["mark_on"] = mark(True)
    out["mark_off"] = mark(False)
    out["samosa"] = samosa()
    out["ad_banner"] = ad_banner()
    out["ad_interstitial"] = ad_interstitial()
    for i in range(3):
        out["ad_video_%d" % (i + 1)] = ad_video(i)
    out["ad_vireo"] = ad_vireo()
    out["services_panel"] = services_panel()
    out["trophy_locked"] = trophy(False)
    out["trophy_unlocked"] = trophy(True)
    return out
