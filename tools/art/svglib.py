"""Small helpers for writing flat SVG pictures that nanosvg (SDL2_image) renders well:
hex colours only, plain shapes, strokes with round joins, no text/gradients/filters."""
import math

OUT = "#2b2140"          # outline colour
SW = 2.5                 # default outline width

# Optional glow override: when set to (colour, extra_width, opacity) every shape is
# emitted in that colour with a widened stroke, which makes an aura copy of a figure.
GLOW = None


def f(v):
    """Compact number formatting."""
    if isinstance(v, float):
        s = "%.2f" % v
        s = s.rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def style(fill=None, stroke=OUT, sw=SW, fo=None, so=None, cap="round", join="round"):
    if GLOW is not None:
        col, extra, op = GLOW
        w = (sw if stroke else 0) + extra
        return ('fill="%s" fill-opacity="%s" stroke="%s" stroke-opacity="%s" stroke-width="%s" '
                'stroke-linecap="round" stroke-linejoin="round"' % (col, f(op), col, f(op), f(w)))
    parts = ['fill="%s"' % (fill if fill else "none")]
    if fo is not None:
        parts.append('fill-opacity="%s"' % f(fo))
    if stroke:
        parts.append('stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="%s"'
                     % (stroke, f(sw), cap, join))
        if so is not None:
            parts.append('stroke-opacity="%s"' % f(so))
    return " ".join(parts)


def rect(x, y, w, h, fill, rx=0, **k):
    r = ' rx="%s"' % f(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (f(x), f(y), f(w), f(h), r, style(fill, **k))


def circle(cx, cy, r, fill, **k):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r), style(fill, **k))


def ellipse(cx, cy, rx, ry, fill, **k):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(cx), f(cy), f(rx), f(ry), style(fill, **k))


def pts(points):
    return " ".join("%s,%s" % (f(float(x)), f(float(y))) for x, y in points)


def poly(points, fill, **k):
    return '<polygon points="%s" %s/>' % (pts(points), style(fill, **k))


def pline(points, color, width, **k):
    """Open polyline drawn as a plain stroke."""
    return '<polyline points="%s" %s/>' % (pts(points), style(None, stroke=color, sw=width, **k))


def path(d, fill, **k):
    return '<path d="%s" %s/>' % (d, style(fill, **k))


def line(x1, y1, x2, y2, color, width, **k):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (f(x1), f(y1), f(x2), f(y2), style(None, stroke=color, sw=width, **k))


def limb(points, color, width, outline=OUT, ow=2.5):
    """A thick rounded stroke with a dark outline: limbs, tubes, lettering."""
    s = ""
    if outline:
        s += pline(points, outline, width + 2 * ow)
    return s + pline(points, color, width)


def g(body, transform=None, opacity=None):
    a = ""
    if transform:
        a += ' transform="%s"' % transform
    if opacity is not None:
        a += ' opacity="%s"' % f(opacity)
    return "<g%s>%s</g>" % (a, body)


def svg(w, h, body, vw=None, vh=None):
    vw = w if vw is None else vw
    vh = h if vh is None else vh
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n'
            % (f(w), f(h), f(vw), f(vh), body))


def arc_pts(cx, cy, rx, ry, a0, a1, n=16):
    """Points along an elliptical arc, angles in degrees (0 = right, 90 = down)."""
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def star_pts(cx, cy, r1, r2, n=5, rot=-90):
    out = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


# ---- stroke lettering ---------------------------------------------------------------
# Each glyph is a list of strokes in a unit box (x 0..width, y 0..1, y down).
def _glyphs():
    G = {}
    G["K"] = (0.8, [[(0, 0), (0, 1)], [(0.78, 0), (0.05, 0.58)], [(0.28, 0.4), (0.8, 1)]])
    G["O"] = (0.9, [arc_pts(0.45, 0.5, 0.45, 0.5, 0, 360, 28)])
    G["V"] = (0.9, [[(0, 0), (0.45, 1), (0.9, 0)]])
    G["A"] = (0.9, [[(0, 1), (0.45, 0), (0.9, 1)], [(0.2, 0.64), (0.7, 0.64)]])
    G["N"] = (0.8, [[(0, 1), (0, 0), (0.8, 1), (0.8, 0)]])
    G["C"] = (0.82, [arc_pts(0.5, 0.5, 0.5, 0.5, -45, -315, 24)])
    G["G"] = (0.88, [arc_pts(0.5, 0.5, 0.5, 0.5, -45, -350, 24) + [(0.93, 0.55), (0.55, 0.55)]])
    G["Y"] = (0.86, [[(0, 0), (0.43, 0.5), (0.86, 0)], [(0.43, 0.5), (0.43, 1)]])
    G["L"] = (0.66, [[(0, 0), (0, 1), (0.66, 1)]])
    G["I"] = (0.0, [[(0, 0), (0, 1)]])
    G["D"] = (0.8, [[(0, 0), (0, 1), (0.35, 1)] + arc_pts(0.35, 0.5, 0.45, 0.5, 90, -90, 16)[1:-1] + [(0.35, 0), (0, 0)]])
    G["2"] = (0.8, [arc_pts(0.4, 0.3, 0.4, 0.3, 180, 380, 16) + [(0, 1), (0.82, 1)]])
    G["3"] = (0.78, [arc_pts(0.36, 0.26, 0.4, 0.26, 200, 450, 14) + arc_pts(0.36, 0.72, 0.42, 0.28, -90, 160, 14)[1:]])
    G["x"] = (0.62, [[(0, 0.38), (0.62, 1)], [(0.62, 0.38), (0, 1)]])
    G["?"] = (0.7, [arc_pts(0.35, 0.3, 0.35, 0.3, 180, 400, 14) + [(0.35, 0.62), (0.35, 0.7)], [(0.35, 0.98), (0.35, 1.0)]])
    G[" "] = (0.5, [])
    return G


GLYPHS = _glyphs()


def text_width(s, h, weight=0.2, gap=0.28):
    w = 0.0
    for ch in s:
        gw, _ = GLYPHS[ch]
        w += gw * h + weight * h + gap * h
    return w - gap * h


def text(s, x, y, h, fill, outline=OUT, weight=0.2, gap=0.28, ow=None, shadow=None):
    """Draw string s with its top-left at (x, y), cap height h, as rounded strokes."""
    sw = weight * h
    ow = ow if ow is not None else max(2.0, sw * 0.22)
    strokes = []
    cx = x + sw / 2
    for ch in s:
        gw, st = GLYPHS[ch]
        for stroke in st:
            strokes.append([(cx + px * h, y + sw / 2 + py * (h - sw)) for px, py in stroke])
        cx += gw * h + sw + gap * h
    out = ""
    if shadow:
        for stroke in strokes:
            out += pline([(px + shadow[1], py + shadow[2]) for px, py in stroke], shadow[0], sw + 2 * ow)
    if outline:
        for stroke in strokes:
            out += pline(stroke, outline, sw + 2 * ow)
    for stroke in strokes:
        out += pline(stroke, fill, sw)
    return out


def wrap(body, x0, x1, width):
    """Repeat a shape one period to the left/right when it crosses the tile edge, so the
    tile continues seamlessly."""
    s = body
    if x1 > width:
        s += g(body, "translate(%s,0)" % f(-width))
    if x0 < 0:
        s += g(body, "translate(%s,0)" % f(width))
    return s
