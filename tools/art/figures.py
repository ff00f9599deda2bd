"""The rider on his bicycle, the wheel, the policeman and the oncoming cyclist."""
import math
import svglib
from svglib import *

REAR, FRONT = (35.0, 99.0), (96.0, 99.0)      # wheel hubs in the 128x128 rider pictures
BB = (62.0, 100.0)                            # bottom bracket
CRANK = 11.0

RIDER = dict(skin="#c98a5a", skin_d="#a86e45", shirt="#ffca3a", shirt_d="#e0a12a", pants="#3d3b4f",
             pants_d="#2e2c40", shoe="#f6e7c1", cap="#ff595e", cap_d="#d9434b", frame="#4cc9f0",
             frame_d="#2f9fc4", hair="#2b2140")
ONCOMING = dict(RIDER, shirt="#8ac926", shirt_d="#6ea61c", cap="#6c5b7b", cap_d="#574869", frame="#ff595e",
                frame_d="#d9434b", pants="#6c5b7b", pants_d="#574869", skin="#b9794c", skin_d="#9a6038")


def ik(hip, foot, a, b):
    """Knee position for a two-bone leg, bending forward (+x)."""
    dx, dy = foot[0] - hip[0], foot[1] - hip[1]
    d = math.hypot(dx, dy)
    d = min(d, a + b - 0.5)
    base = math.atan2(dy, dx)
    al = math.acos(max(-1.0, min(1.0, (a * a + d * d - b * b) / (2 * a * d))))
    k1 = (hip[0] + a * math.cos(base - al), hip[1] + a * math.sin(base - al))
    k2 = (hip[0] + a * math.cos(base + al), hip[1] + a * math.sin(base + al))
    return k1 if k1[0] > k2[0] else k2


def leg(hip, foot, pants, shoe, a=26, b=27, knee=None):
    k = knee or ik(hip, foot, a, b)
    s = limb([hip, k, foot], pants, 8)
    s += ellipse(foot[0] + 3, foot[1] - 1, 6.5, 3.6, shoe, sw=2)
    return s


def arm(sh, hand, skin, shirt, elbow=None):
    e = elbow or ((sh[0] + hand[0]) / 2 + 2, (sh[1] + hand[1]) / 2 + 4)
    s = limb([sh, e, hand], skin, 5.5)
    sl = (sh[0] + (e[0] - sh[0]) * 0.55, sh[1] + (e[1] - sh[1]) * 0.55)
    s += limb([sh, sl], shirt, 8, ow=2)
    s += circle(hand[0], hand[1], 3.6, skin, sw=2)
    return s


def torso(hip, sh, c):
    s = limb([hip, sh], c["shirt"], 15)
    # shade along the back
    vx, vy = sh[0] - hip[0], sh[1] - hip[1]
    n = math.hypot(vx, vy)
    px, py = -vy / n * 4.5, vx / n * 4.5
    s += pline([(hip[0] + px, hip[1] + py), (sh[0] + px, sh[1] + py)], c["shirt_d"], 5)
    s += circle(hip[0], hip[1], 7.2, c["pants"], stroke=None)
    return s


def head(cx, cy, c, sad=False, tilt=0):
    s = limb([(cx - 4, cy + 8), (cx - 3, cy + 13)], c["skin"], 6, ow=2)           # neck
    s += circle(cx, cy, 9.5, c["skin"], sw=2.5)
    s += path("M%s,%s A9.5,9.5 0 0 1 %s,%s Z" % (f(cx - 9.5), f(cy - 1), f(cx + 9.5), f(cy - 1)), c["cap"], sw=2.5)
    s += path("M%s,%s L%s,%s Q%s,%s %s,%s Z" % (f(cx + 5), f(cy - 3.5), f(cx + 17), f(cy - 2.5), f(cx + 17), f(cy + 0.5),
                                              f(cx + 5), f(cy + 0.5)), c["cap_d"], sw=2.2)
    s += circle(cx - 1, cy - 9, 2, c["cap_d"], stroke=None)
    s += circle(cx - 4.5, cy + 2, 2.2, c["skin_d"], sw=1.5)                      # ear
    s += circle(cx + 4.5, cy + 2, 1.4, OUT, stroke=None)                         # eye
    if sad:
        s += path("M%s,%s q2,-2.5 4,0" % (f(cx + 3.5), f(cy + 7.5)), None, sw=1.6)
        s += line(cx + 2.5, cy - 0.5, cx + 6.5, cy + 0.5, OUT, 1.4)
    else:
        s += path("M%s,%s q2.5,2 5,-0.5" % (f(cx + 3.5), f(cy + 6)), None, sw=1.6)
    return s


def bike_frame(c, bar_turn=0.0):
    rx, ry = REAR
    fx, fy = FRONT
    S = (55.0, 71.0)      # seat cluster
    H = (86.0, 69.0)      # head tube top
    H2 = (89.5, 78.0)     # head tube bottom
    s = limb([REAR, BB, S, REAR], c["frame"], 4.5)
    s += limb([BB, H2], c["frame"], 5)
    s += limb([S, H], c["frame"], 4.5)
    s += limb([H, H2, FRONT], c["frame_d"], 4.5)
    s += limb([(53.5, 66), S], "#6c5b7b", 3.2, ow=1.5)                          # seat post
    s += path("M44,64 Q52,60 62,63 L60,66 Q52,66 45,66.5 Z", OUT, stroke=None)   # saddle
    hx = 88.0 + bar_turn
    s += limb([H, (hx, 62.0), (hx - 6, 59.5)], "#6c5b7b", 3.2, ow=1.5)          # stem and bar
    s += circle(rx, ry, 3.2, "#6c5b7b", sw=1.8)
    s += circle(fx, fy, 3.2, "#6c5b7b", sw=1.8)
    return s


def chainring(theta):
    s = circle(BB[0], BB[1], 7.5, "#6c5b7b", sw=2)
    s += circle(BB[0], BB[1], 2.4, "#f6e7c1", stroke=None)
    s += line(REAR[0], REAR[1] - 3, BB[0], BB[1] - 7.5, OUT, 1.4)
    s += line(REAR[0], REAR[1] + 3, BB[0], BB[1] + 7.5, OUT, 1.4)
    return s


def crank_end(theta):
    a = math.radians(theta)
    return (BB[0] + CRANK * math.cos(a), BB[1] + CRANK * math.sin(a))


def crank_arm(theta):
    p = crank_end(theta)
    return limb([BB, p], "#6c5b7b", 3, ow=1.5) + rect(p[0] - 4, p[1] - 1.5, 8, 3, OUT, stroke=None)


def rider_on_bike(c, theta, hip=(54.0, 60.0), sh=(73.0, 38.0), hd=(80.0, 25.0), hand=(84.0, 60.0), bar_turn=0.0):
    far_f = crank_end(theta + 180)
    near_f = crank_end(theta)
    s = ""
    dark = dict(c, skin=c["skin_d"], shirt=c["shirt_d"])
    s += arm((sh[0] - 1, sh[1] + 2), (hand[0] - 1, hand[1] - 1), dark["skin"], dark["shirt"])
    s += crank_arm(theta + 180)
    s += leg(hip, (far_f[0] - 2, far_f[1] - 3), c["pants_d"], "#d8c9a3")
    s += bike_frame(c, bar_turn)
    s += chainring(theta)
    s += torso(hip, sh, c)
    s += head(hd[0], hd[1], c)
    s += leg(hip, (near_f[0] - 2, near_f[1] - 3), c["pants"], c["shoe"])
    s += crank_arm(theta)
    s += arm(sh, hand, c["skin"], c["shirt"])
    return s


def rider_ride(frame):
    theta = [20, 140, 260][frame]
    return svg(128, 128, rider_on_bike(RIDER, theta))


def rider_jump():
    body = rider_on_bike(RIDER, 0, hip=(60.0, 55.0), sh=(82.0, 40.0), hd=(91.0, 29.0), hand=(84.0, 60.0))
    # wind lines behind
    for y, x0 in [(44, 8), (56, 2), (68, 12)]:
        body = line(x0, y, x0 + 22, y, "#ffffff", 2.5, so=0.8) + body
    return svg(128, 128, body)


def rider_invincible(frame):
    col = ["#ffca3a", "#fff1a8"][frame]
    svglib.GLOW = (col, 9.0, 0.9)
    glow = rider_on_bike(RIDER, [20, 140][frame])
    svglib.GLOW = None
    ring = circle(66, 64, 58, None, stroke=col, sw=3, so=0.6)
    sparks = ""
    for (x, y, r) in [(16, 30, 5), (112, 20, 6), (118, 70, 4), (10, 80, 4)]:
        sparks += poly(star_pts(x, y, r, r * 0.35, 4, 0), "#ffffff", stroke=None)
    body = rider_on_bike(RIDER, [20, 140][frame])
    return svg(128, 128, ring + glow + body + sparks)


def rider_crashed():
    c = RIDER
    s = ""
    s += crank_arm(200)
    s += bike_frame(c, bar_turn=-5)
    s += chainring(20)
    s += crank_arm(20)
    # rider flying forward over the bar, head down towards the front
    hip, sh = (70.0, 30.0), (96.0, 44.0)
    s += leg(hip, (44, 14), c["pants_d"], "#d8c9a3", knee=(56, 28))
    s += torso(hip, sh, c)
    s += leg(hip, (50, 6), c["pants"], c["shoe"], knee=(62, 14))
    body_head = head(0, 0, c, sad=True)
    s += g(body_head, "translate(108,54) rotate(70)")
    s += arm(sh, (118, 30), c["skin"], c["shirt"], elbow=(108, 34))
    s += arm((sh[0] - 2, sh[1] + 2), (116, 70), c["skin"], c["shirt"], elbow=(104, 62))
    # impact stars and dizzy marks
    s += poly(star_pts(120, 86, 8, 3.5, 5), "#ffca3a", sw=1.8)
    s += poly(star_pts(104, 10, 6, 2.5, 5), "#ffffff", sw=1.5)
    s += path("M26,40 q6,-8 12,0 M18,56 q6,-8 12,0", None, stroke="#ffffff", sw=2.5)
    return svg(128, 128, s)


def standing_rider(c, x, ground, hands_up=True, sad=True, step=0):
    """Rider standing (used beside the bike and when led away)."""
    hip = (x, ground - 44)
    sh = (x + 2, ground - 78)
    s = ""
    fa, fb = (x - 6 - step, ground - 3), (x + 6 + step, ground - 3)
    s += leg(hip, fa, c["pants_d"], "#d8c9a3", knee=(x - 4 - step * 0.5, ground - 23))
    s += torso(hip, sh, c)
    s += leg(hip, fb, c["pants"], c["shoe"], knee=(x + 4 + step * 0.5, ground - 23))
    s += head(x + 4, ground - 92, c, sad=sad)
    if hands_up:
        s += arm((sh[0] - 2, sh[1] + 2), (x - 14, ground - 110), c["skin"], c["shirt"], elbow=(x - 14, ground - 90))
        s += arm(sh, (x + 20, ground - 110), c["skin"], c["shirt"], elbow=(x + 20, ground - 88))
    else:
        s += arm(sh, (x + 8, ground - 48), c["skin"], c["shirt"], elbow=(x + 6, ground - 62))
    return s


def rider_caught():
    s = standing_rider(RIDER, 62, 126, hands_up=True)
    s += crank_arm(200) + bike_frame(RIDER) + chainring(20) + crank_arm(20)
    s += path("M24,14 q4,-6 8,0 q4,6 8,0", None, stroke="#ffffff", sw=2.5)   # sad squiggle
    return svg(128, 128, s)


def bike_left():
    # the bicycle left standing on its wheels once the police lead the rider away
    s = crank_arm(200) + bike_frame(RIDER) + chainring(20) + crank_arm(20)
    return svg(128, 128, s)


def wheel(px=54):
    c = px / 2.0
    r = px / 2.0 - 2.5
    s = circle(c, c, r, None, stroke=OUT, sw=4.5)
    s += circle(c, c, r - 3.5, None, stroke="#6c5b7b", sw=2)
    for i in range(8):
        a = math.radians(i * 22.5 * 2)
        s += line(c, c, c + (r - 4) * math.cos(a), c + (r - 4) * math.sin(a), "#f6e7c1", 1.4)
    # a coloured reflector spoke pair makes the turning easy to see
    s += line(c, c, c + (r - 4), c, "#ff595e", 2.4)
    s += rect(c + r * 0.45, c - 3, 7, 6, "#ffca3a", rx=1.5, sw=1.2)
    s += circle(c, c, 4, "#6c5b7b", sw=1.8)
    return svg(px, px, s)


def parachute():
    W, H = 154, 128
    cx = W / 2
    s = ""
    for x0 in [14, 40, 77, 114, 140]:
        s += line(x0, 44, cx, H - 2, OUT, 1.6)
    canopy = "M8,46 Q10,4 77,4 Q144,4 146,46 Q128,36 111,46 Q94,36 77,46 Q60,36 43,46 Q26,36 8,46 Z"
    s += path(canopy, "#ff595e", sw=2.5)
    s += path("M43,46 Q46,10 77,5 Q60,20 60,40 Z", "#f6e7c1", stroke=None)
    s += path("M111,46 Q108,10 77,5 Q94,20 94,40 Z", "#d9434b", stroke=None)
    s += path(canopy, None, sw=2.5)
    s += path("M43,46 Q46,10 77,5 M111,46 Q108,10 77,5", None, sw=2)
    s += circle(cx, H - 4, 3, OUT, stroke=None)
    return svg(W, H, s)


# ---- the policeman -------------------------------------------------------------------
COP = dict(skin="#b07850", skin_d="#8f5e3c", khaki="#c9a66b", khaki_d="#a8874f", cap="#3d3b4f",
           boot="#2b2140", belt="#7a4e3a")


def cop_head(cx, cy):
    c = COP
    s = limb([(cx - 3, cy + 8), (cx - 2, cy + 14)], c["skin"], 7, ow=2)
    s += circle(cx, cy, 10.5, c["skin"], sw=2.5)
    s += path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(cx - 12), f(cy - 4), f(cx - 9), f(cy - 15), f(cx + 10), f(cy - 15),
                                              f(cx + 12), f(cy - 4)), c["cap"], sw=2.5)
    s += rect(cx - 12, cy - 6, 25, 4, "#ff595e", stroke=None)
    s += path("M%s,%s L%s,%s L%s,%s Z" % (f(cx + 6), f(cy - 4), f(cx + 19), f(cy - 2), f(cx + 6), f(cy - 1)), OUT, stroke=None)
    s += circle(cx + 1, cy - 11, 2.5, "#ffd23f", sw=1.2)
    s += circle(cx + 5, cy, 1.5, OUT, stroke=None)
    s += path("M%s,%s q6,-4 12,0 q-4,3 -6,1 q-2,2 -6,-1 Z" % (f(cx + 1), f(cy + 5)), OUT, stroke=None)   # moustache
    s += circle(cx + 10, cy + 2, 2.5, c["skin_d"], stroke=None)                                         # nose
    return s


def cop_figure(x, ground, phase, lathi=True, reach=None):
    """Comic policeman; phase 0/1 selects the running pose."""
    c = COP
    hip = (x, ground - 40)
    sh = (x + 6, ground - 74)
    s = ""
    if phase == 0:
        back, front = (x - 22, ground - 6), (x + 20, ground - 4)
        kb, kf = (x - 8, ground - 18), (x + 14, ground - 26)
        hb, hf = (x - 14, ground - 52), (x + 22, ground - 62)
    else:
        back, front = (x - 6, ground - 14), (x + 8, ground - 3)
        kb, kf = (x + 8, ground - 22), (x + 6, ground - 20)
        hb, hf = (x + 20, ground - 54), (x - 8, ground - 52)
    s += limb([hip, kb, back], c["khaki_d"], 9)
    s += ellipse(back[0] + 3, back[1], 7, 4, c["boot"], stroke=None)
    s += arm((sh[0] - 2, sh[1] + 2), hb, c["skin_d"], c["khaki_d"])
    # pot belly body
    s += ellipse(x + 6, ground - 56, 17, 22, c["khaki"], sw=2.5)
    s += ellipse(x + 12, ground - 50, 8, 12, "#dcbd85", stroke=None)
    s += rect(x - 10, ground - 44, 33, 6, c["belt"], rx=2, sw=1.8)
    s += rect(x + 9, ground - 45, 6, 8, "#ffd23f", rx=1, sw=1.2)
    s += circle(x + 14, ground - 66, 1.6, OUT, stroke=None)
    s += circle(x + 16, ground - 58, 1.6, OUT, stroke=None)
    s += limb([hip, kf, front], c["khaki"], 9)
    s += ellipse(front[0] + 3, front[1], 7, 4, c["boot"], stroke=None)
    s += cop_head(x + 8, ground - 92)
    if reach:
        s += arm(sh, reach, c["skin"], c["khaki"], elbow=((sh[0] + reach[0]) / 2, (sh[1] + reach[1]) / 2 + 6))
    else:
        if lathi:
            s += limb([(hf[0] - 6, hf[1] + 14), (hf[0] + 8, hf[1] - 26)], "#8b5a2b", 4.5, ow=2)
        s += arm(sh, hf, c["skin"], c["khaki"])
    return s


def runner_run(frame):
    # drawn on the same canvas as the "withpolice" frames, so one sprite size fits both
    s = cop_figure(46, 126, frame)
    if frame == 0:
        s = path("M4,96 l16,0 M0,108 l14,0", None, stroke="#ffffff", sw=2.5, so=0.8) + s
    return svg(166, 128, s)


def runner_withpolice(frame):
    # rider in front (right), the policeman behind holding his collar
    step = [4, -4][frame]
    s = cop_figure(44, 126, frame, lathi=False, reach=(100, 50))
    rider = standing_rider(RIDER, 112, 126, hands_up=False, step=step)
    s = s + rider
    # the cop's hand on the collar drawn over the rider
    s += circle(101, 49, 4.5, COP["skin"], sw=2)
    s += path("M130,18 q4,-6 8,0 q4,6 8,0", None, stroke="#ffffff", sw=2.2) if frame == 0 else ""
    return svg(166, 128, s)


def obstacle_cyclist():
    c = ONCOMING
    inner = rider_on_bike(c, 90)
    wr = ""
    for hx, hy in (REAR, FRONT):
        wr += g(wheel_body(), "translate(%s,%s)" % (f(hx - 27), f(hy - 27)))
    return svg(128, 128, g(wr + inner, "translate(128,0) scale(-1,1)"))


def wheel_body(px=54):
    w = wheel(px)
    return w[w.index(">", w.index("<svg")) + 2: w.rindex("</svg>")]
