"""Small drawing helper for the program's pictures.

Every picture is drawn on a supersampled canvas in "design units"
(for most icons a 48 x 48 grid) and scaled down with a good filter,
which gives smooth edges at the final pixel size.
Needs Pillow (Debian package python3-pil).
"""
import math
from PIL import Image, ImageDraw, ImageFont, ImageFilter

SS = 4  # supersampling factor

# Colour palette (named after what they are used for)
PAL = {
    "blue_l": (114, 159, 207), "blue": (52, 101, 164), "blue_d": (32, 74, 135),
    "green_l": (138, 226, 52), "green": (78, 154, 6), "green_d": (52, 104, 4),
    "red_l": (239, 41, 41), "red": (204, 0, 0), "red_d": (164, 0, 0),
    "orange_l": (252, 175, 62), "orange": (245, 121, 0), "orange_d": (186, 89, 0),
    "yellow_l": (252, 233, 79), "yellow": (237, 212, 0), "yellow_d": (196, 160, 0),
    "brown_l": (233, 185, 110), "brown": (193, 125, 17), "brown_d": (143, 89, 2),
    "purple_l": (173, 127, 168), "purple": (117, 80, 123), "purple_d": (92, 53, 102),
    "grey0": (255, 255, 255), "grey1": (238, 238, 236), "grey2": (211, 215, 207),
    "grey3": (186, 189, 182), "grey4": (136, 138, 133), "grey5": (85, 87, 83),
    "grey6": (46, 52, 54), "cream": (252, 248, 232), "navy": (22, 46, 88),
    "teal": (40, 140, 140), "teal_d": (20, 95, 95), "rose": (230, 120, 150),
    "rose_d": (170, 60, 95), "gold": (230, 190, 70), "gold_d": (165, 125, 25),
}

FONT_DIRS = [
    "/usr/share/fonts/opentype/urw-base35/",
    "/usr/share/fonts/truetype/dejavu/",
]


def font(names, size):
    for n in names:
        for d in FONT_DIRS:
            try:
                return ImageFont.truetype(d + n, size)
            except OSError:
                pass
    return ImageFont.load_default()


def lighter(c, f=0.35):
    return tuple(int(v + (255 - v) * f) for v in c[:3]) + tuple(c[3:])


def darker(c, f=0.3):
    return tuple(int(v * (1 - f)) for v in c[:3]) + tuple(c[3:])


def rgba(c, a=255):
    if len(c) == 4:
        return c
    return (c[0], c[1], c[2], a)


class Painter:
    """A canvas of w x h final pixels addressed in design units."""

    def __init__(self, w, h=None, units=48.0):
        h = h or w
        self.w, self.h = w, h
        self.k = w * SS / float(units)
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        # width of one final pixel in design units
        self.px = units / float(w)

    # coordinate helpers
    def s(self, v):
        return v * self.k

    def pts(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def box(self, x0, y0, x1, y1):
        return [x0 * self.k, y0 * self.k, x1 * self.k, y1 * self.k]

    # filling
    def _paint(self, drawfn, fill, bbox):
        """drawfn(draw, colour) draws the shape; fill is a colour or a
        gradient ("v"|"h"|"d", colour_a, colour_b)."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        if isinstance(fill, tuple) and fill and isinstance(fill[0], str):
            mask = Image.new("L", self.img.size, 0)
            drawfn(ImageDraw.Draw(mask), 255)
            grad = self._gradient(fill, bbox)
            layer.paste(grad, (0, 0), mask)
        else:
            drawfn(ImageDraw.Draw(layer), rgba(fill))
        self.img.alpha_composite(layer)

    def _gradient(self, spec, bbox):
        kind, ca, cb = spec
        ca, cb = rgba(ca), rgba(cb)
        W, H = self.img.size
        x0, y0, x1, y1 = [int(v) for v in bbox]
        g = Image.new("RGBA", (W, H), ca)
        d = ImageDraw.Draw(g)
        if kind == "v":
            span = max(1, y1 - y0)
            for y in range(max(0, y0), min(H, y1 + 1)):
                t = (y - y0) / span
                d.line([(0, y), (W, y)], fill=tuple(int(ca[i] + (cb[i] - ca[i]) * t) for i in range(4)))
            if y1 + 1 < H:
                d.rectangle([0, y1 + 1, W, H], fill=cb)
        elif kind == "h":
            span = max(1, x1 - x0)
            for x in range(max(0, x0), min(W, x1 + 1)):
                t = (x - x0) / span
                d.line([(x, 0), (x, H)], fill=tuple(int(ca[i] + (cb[i] - ca[i]) * t) for i in range(4)))
            if x1 + 1 < W:
                d.rectangle([x1 + 1, 0, W, H], fill=cb)
        else:  # radial, centre of bbox, ca at centre
            cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
            r = max(1, max(x1 - x0, y1 - y0) / 2)
            g = Image.new("RGBA", (W, H), cb)
            d = ImageDraw.Draw(g)
            steps = 48
            for i in range(steps, 0, -1):
                t = i / steps
                c = tuple(int(ca[j] + (cb[j] - ca[j]) * t) for j in range(4))
                rr = r * t
                d.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=c)
        return g

    def _stroke(self, drawfn):
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        drawfn(ImageDraw.Draw(layer))
        self.img.alpha_composite(layer)

    # shapes
    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, ow=1.5):
        b = self.box(x0, y0, x1, y1)
        rr = self.s(r)
        if fill is not None:
            self._paint(lambda d, c: d.rounded_rectangle(b, rr, fill=c), fill, b)
        if outline is not None:
            w = max(1, int(round(self.s(ow))))
            self._stroke(lambda d: d.rounded_rectangle(b, rr, outline=rgba(outline), width=w))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, ow=1.5):
        self.rrect(x0, y0, x1, y1, 0, fill, outline, ow)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, ow=1.5):
        b = self.box(x0, y0, x1, y1)
        if fill is not None:
            self._paint(lambda d, c: d.ellipse(b, fill=c), fill, b)
        if outline is not None:
            w = max(1, int(round(self.s(ow))))
            self._stroke(lambda d: d.ellipse(b, outline=rgba(outline), width=w))

    def circle(self, cx, cy, r, fill=None, outline=None, ow=1.5):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, ow)

    def poly(self, pts, fill=None, outline=None, ow=1.5):
        P = self.pts(pts)
        xs = [p[0] for p in P]
        ys = [p[1] for p in P]
        b = [min(xs), min(ys), max(xs), max(ys)]
        if fill is not None:
            self._paint(lambda d, c: d.polygon(P, fill=c), fill, b)
        if outline is not None:
            self.line(list(pts) + [pts[0]], outline, ow)

    def line(self, pts, colour, w=1.5, cap=True):
        P = self.pts(pts)
        ww = max(1, int(round(self.s(w))))

        def fn(d):
            d.line(P, fill=rgba(colour), width=ww, joint="curve")
            if cap:
                r = ww / 2.0
                for x, y in (P if len(P) > 2 else [P[0], P[-1]]):
                    d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(colour))
        self._stroke(fn)

    def arc(self, cx, cy, r, a0, a1, colour, w=1.5):
        """Arc from angle a0 to a1 (degrees, clockwise from 3 o'clock)."""
        n = max(8, int(abs(a1 - a0) / 4))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        self.line(pts, colour, w)
        return pts

    def pie(self, cx, cy, r, a0, a1, fill):
        b = self.box(cx - r, cy - r, cx + r, cy + r)
        self._paint(lambda d, c: d.pieslice(b, a0, a1, fill=c), fill, b)

    def text(self, x, y, s, fnt_names, size, colour, anchor="mm", stroke=0, stroke_colour=None):
        f = font(fnt_names, int(self.s(size)))
        sw = int(round(self.s(stroke))) if stroke else 0

        def fn(d):
            d.text((self.s(x), self.s(y)), s, font=f, fill=rgba(colour), anchor=anchor,
                   stroke_width=sw, stroke_fill=rgba(stroke_colour or colour))
        self._stroke(fn)

    def text_width(self, s, fnt_names, size):
        f = font(fnt_names, int(self.s(size)))
        b = f.getbbox(s)
        return (b[2] - b[0]) / self.k

    def shadow(self, radius=1.0, offset=(0.6, 0.8), alpha=90):
        """Put a soft drop shadow under everything drawn so far."""
        a = self.img.split()[3]
        sh = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        black = Image.new("RGBA", self.img.size, (0, 0, 0, alpha))
        sh.paste(black, (int(self.s(offset[0])), int(self.s(offset[1]))), a)
        sh = sh.filter(ImageFilter.GaussianBlur(self.s(radius)))
        sh.alpha_composite(self.img)
        self.img = sh

    def layer_alpha(self, mask_img):
        """Multiply the canvas alpha by a final-size L mask (scaled up)."""
        m = mask_img.resize(self.img.size, Image.LANCZOS)
        r, g, b, a = self.img.split()
        from PIL import ImageChops
        a = ImageChops.multiply(a, m)
        self.img = Image.merge("RGBA", (r, g, b, a))

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)

    def save(self, path):
        self.result().save(path, optimize=True)
