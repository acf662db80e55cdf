#!/usr/bin/env python3
"""Draws every picture of thdata/images/.

Usage:  python3 tools/art/make_images.py [output-folder]
Default output folder: thdata/images beside this script's repository root.
Needs Pillow (python3-pil); fonts from fonts-urw-base35 / fonts-dejavu-core
are used for the few lettered pictures. Run tools/art/optimise.sh afterwards
to squeeze the PNG files (optipng).
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from painter import Painter, PAL, lighter, darker  # noqa: E402

SERIF_B = ["P052-Bold.otf", "DejaVuSerif-Bold.ttf"]
SERIF = ["P052-Roman.otf", "DejaVuSerif.ttf"]
SANS_B = ["DejaVuSans-Bold.ttf", "NimbusSans-Bold.otf"]

OUT = None


def out(name):
    return os.path.join(OUT, name)


def vgrad(c, f1=0.3, f2=0.15):
    return ("v", lighter(c, f1), darker(c, f2))


# ---------------------------------------------------------------- primitives

def book(p, x, y, w, h, col, ow, label=True):
    """A closed book seen from the front, page block at the bottom."""
    d = darker(col, 0.45)
    p.rrect(x, y + h * 0.05, x + w, y + h, w * 0.08, fill=darker(col, 0.25), outline=d, ow=ow)
    p.rect(x + w * 0.14, y + h * 0.78, x + w - ow * 0.9, y + h - ow * 1.6, fill=PAL["cream"])
    for i in range(1, 3):
        yy = y + h * 0.78 + (h * 0.22 - ow * 1.6) * i / 3
        p.line([(x + w * 0.18, yy), (x + w - ow * 1.2, yy)], PAL["grey3"], ow * 0.35, cap=False)
    p.rrect(x, y, x + w, y + h * 0.8, w * 0.08, fill=vgrad(col), outline=d, ow=ow)
    p.rect(x + ow * 0.5, y + ow * 0.5, x + w * 0.15, y + h * 0.8 - ow * 0.5, fill=darker(col, 0.2))
    p.line([(x + w * 0.15, y + ow * 0.6), (x + w * 0.15, y + h * 0.8 - ow * 0.6)], d, ow * 0.6, cap=False)
    if label:
        p.rrect(x + w * 0.32, y + h * 0.16, x + w * 0.86, y + h * 0.36, w * 0.03,
                fill=lighter(col, 0.75), outline=darker(col, 0.2), ow=ow * 0.5)


def open_book(p, cx, cy, w, h, cover, ow, lines=True):
    """An open book, centre of the gutter at (cx, cy-h/2..cy+h/2)."""
    x0, x1 = cx - w / 2, cx + w / 2
    y0, y1 = cy - h / 2, cy + h / 2
    dcov = darker(cover, 0.4)
    # cover under the pages
    p.poly([(x0 - w * 0.03, y0 + h * 0.12), (cx, y0 + h * 0.22), (x1 + w * 0.03, y0 + h * 0.12),
            (x1 + w * 0.03, y1 + h * 0.06), (cx, y1 + h * 0.14), (x0 - w * 0.03, y1 + h * 0.06)],
           fill=vgrad(cover), outline=dcov, ow=ow)

    def page(sign):
        n = 12
        top = []
        bot = []
        for i in range(n + 1):
            t = i / n
            x = cx + sign * (w / 2) * t
            sag = math.sin(t * math.pi) * h * 0.08
            top.append((x, y0 + h * 0.06 - sag + (1 - t) * h * 0.06))
            bot.append((x, y1 - sag * 0.6 + (1 - t) * h * 0.05))
        return top, bot
    for sign in (-1, 1):
        top, bot = page(sign)
        pts = top + list(reversed(bot))
        p.poly(pts, fill=("v", (255, 255, 255), PAL["cream"]), outline=PAL["grey4"], ow=ow * 0.8)
        if lines:
            for k in range(4):
                f = 0.25 + k * 0.15
                a = 0.18
                b = 0.82
                L = []
                for i in range(9):
                    t = a + (b - a) * i / 8
                    x = cx + sign * (w / 2) * t
                    sag = math.sin(t * math.pi) * h * 0.08
                    ytop = y0 + h * 0.06 - sag + (1 - t) * h * 0.06
                    ybot = y1 - sag * 0.6 + (1 - t) * h * 0.05
                    L.append((x, ytop + (ybot - ytop) * f))
                p.line(L, PAL["grey3"], ow * 0.55)
    p.line([(cx, y0 + h * 0.12), (cx, y1 + h * 0.02)], PAL["grey4"], ow * 0.7)


def badge_plus(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("v", PAL["green_l"], PAL["green"]), outline=PAL["green_d"], ow=ow)
    p.line([(cx - r * 0.55, cy), (cx + r * 0.55, cy)], (255, 255, 255), r * 0.38)
    p.line([(cx, cy - r * 0.55), (cx, cy + r * 0.55)], (255, 255, 255), r * 0.38)


def badge_cross(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("v", PAL["red_l"], PAL["red"]), outline=PAL["red_d"], ow=ow)
    a = r * 0.42
    p.line([(cx - a, cy - a), (cx + a, cy + a)], (255, 255, 255), r * 0.36)
    p.line([(cx - a, cy + a), (cx + a, cy - a)], (255, 255, 255), r * 0.36)


def badge_check(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("v", PAL["green_l"], PAL["green"]), outline=PAL["green_d"], ow=ow)
    p.line([(cx - r * 0.5, cy + r * 0.02), (cx - r * 0.12, cy + r * 0.42), (cx + r * 0.52, cy - r * 0.4)],
           (255, 255, 255), r * 0.34)


def badge_play(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("v", PAL["green_l"], PAL["green"]), outline=PAL["green_d"], ow=ow)
    p.poly([(cx - r * 0.32, cy - r * 0.5), (cx + r * 0.55, cy), (cx - r * 0.32, cy + r * 0.5)], fill=(255, 255, 255))


def badge_stop(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("v", PAL["red_l"], PAL["red"]), outline=PAL["red_d"], ow=ow)
    a = r * 0.42
    p.rect(cx - a, cy - a, cx + a, cy + a, fill=(255, 255, 255))


def magnifier(p, cx, cy, r, ow, handle=True):
    if handle:
        a = math.radians(45)
        hx0, hy0 = cx + r * math.cos(a), cy + r * math.sin(a)
        hx1, hy1 = cx + r * 2.05 * math.cos(a), cy + r * 2.05 * math.sin(a)
        p.line([(hx0, hy0), (hx1, hy1)], PAL["grey6"], r * 0.62)
        p.line([(hx0 + r * 0.2, hy0 + r * 0.2), (hx1, hy1)], PAL["brown_d"], r * 0.42)
    p.circle(cx, cy, r, fill=("r", (230, 240, 252, 235), (160, 190, 225, 235)),
             outline=PAL["grey5"], ow=r * 0.26)
    p.arc(cx, cy, r * 0.62, 200, 260, (255, 255, 255, 230), r * 0.16)


def sheet(p, x0, y0, x1, y1, ow, fold=None, fill=None):
    fold = fold if fold is not None else (x1 - x0) * 0.28
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    p.poly(pts, fill=fill or ("v", (255, 255, 255), PAL["grey1"]), outline=PAL["grey4"], ow=ow)
    p.poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], fill=PAL["grey2"], outline=PAL["grey4"], ow=ow * 0.8)


def camera_photo(p, x0, y0, x1, y1, ow):
    w, h = x1 - x0, y1 - y0
    p.rrect(x0 + w * 0.3, y0, x0 + w * 0.62, y0 + h * 0.3, w * 0.05, fill=PAL["grey4"], outline=PAL["grey6"], ow=ow)
    p.rrect(x0, y0 + h * 0.18, x1, y1, w * 0.1, fill=("v", PAL["grey4"], PAL["grey6"]), outline=(30, 30, 30), ow=ow)
    p.rect(x0 + ow, y0 + h * 0.42, x1 - ow, y0 + h * 0.52, fill=(0, 0, 0, 60))
    cx, cy, r = x0 + w * 0.5, y0 + h * 0.6, h * 0.3
    p.circle(cx, cy, r, fill=("v", PAL["grey2"], PAL["grey4"]), outline=(30, 30, 30), ow=ow)
    p.circle(cx, cy, r * 0.68, fill=("r", PAL["blue_l"], PAL["navy"]), outline=(20, 20, 20), ow=ow * 0.7)
    p.circle(cx - r * 0.22, cy - r * 0.22, r * 0.16, fill=(255, 255, 255, 200))
    p.rrect(x1 - w * 0.2, y0 + h * 0.26, x1 - w * 0.07, y0 + h * 0.36, w * 0.02, fill=PAL["yellow_l"])


def camera_video(p, x0, y0, x1, y1, ow):
    w, h = x1 - x0, y1 - y0
    p.poly([(x0 + w * 0.66, y0 + h * 0.42), (x1, y0 + h * 0.18), (x1, y1 - h * 0.08), (x0 + w * 0.66, y1 - h * 0.32)],
           fill=("v", PAL["grey4"], PAL["grey5"]), outline=PAL["grey6"], ow=ow)
    p.rrect(x0, y0 + h * 0.12, x0 + w * 0.7, y1 - h * 0.02, w * 0.08, fill=("v", PAL["grey4"], PAL["grey6"]),
            outline=(30, 30, 30), ow=ow)
    p.circle(x0 + w * 0.2, y0 + h * 0.34, h * 0.1, fill=PAL["red_l"])


def picture_frame(p, x0, y0, x1, y1, ow, col_frame=None, col_sky=None, col_hill=None, sun=True):
    w, h = x1 - x0, y1 - y0
    p.rrect(x0, y0, x1, y1, w * 0.06, fill=col_frame or ("v", (255, 255, 255), PAL["grey1"]),
            outline=PAL["grey4"], ow=ow)
    ix0, iy0, ix1, iy1 = x0 + w * 0.1, y0 + h * 0.12, x1 - w * 0.1, y1 - h * 0.12
    p.rect(ix0, iy0, ix1, iy1, fill=col_sky or ("v", PAL["blue_l"], lighter(PAL["blue_l"], 0.6)))
    iw, ih = ix1 - ix0, iy1 - iy0
    if sun:
        p.circle(ix0 + iw * 0.74, iy0 + ih * 0.28, ih * 0.14, fill=PAL["yellow_l"])
    p.poly([(ix0, iy1), (ix0, iy0 + ih * 0.62), (ix0 + iw * 0.32, iy0 + ih * 0.3), (ix0 + iw * 0.62, iy1)],
           fill=col_hill or PAL["green"])
    p.poly([(ix0 + iw * 0.4, iy1), (ix0 + iw * 0.7, iy0 + ih * 0.55), (ix1, iy0 + ih * 0.85), (ix1, iy1)],
           fill=darker(col_hill or PAL["green"], 0.25) if not isinstance(col_hill, tuple) or not isinstance(col_hill[0], str) else PAL["grey4"])


def globe(p, cx, cy, r, ow):
    p.circle(cx, cy, r, fill=("r", PAL["blue_l"], PAL["blue"]), outline=PAL["blue_d"], ow=ow)
    # continents (simple blobs)
    p.poly([(cx - r * 0.7, cy - r * 0.35), (cx - r * 0.25, cy - r * 0.7), (cx + r * 0.05, cy - r * 0.45),
            (cx - r * 0.1, cy - r * 0.05), (cx - r * 0.35, cy + r * 0.05), (cx - r * 0.55, cy + r * 0.45),
            (cx - r * 0.8, cy + r * 0.1)], fill=PAL["green_l"])
    p.poly([(cx + r * 0.2, cy - r * 0.05), (cx + r * 0.7, cy - r * 0.3), (cx + r * 0.85, cy + r * 0.15),
            (cx + r * 0.45, cy + r * 0.75), (cx + r * 0.25, cy + r * 0.4)], fill=PAL["green_l"])
    p.circle(cx, cy, r, outline=PAL["blue_d"], ow=ow)
    p.arc(cx, cy, r * 0.75, 200, 250, (255, 255, 255, 170), r * 0.12)


def gear(p, cx, cy, r, ow, teeth=8, col=None):
    col = col or PAL["grey4"]
    pts = []
    n = teeth * 4
    for i in range(n):
        a = 2 * math.pi * i / n - math.pi / n
        rr = r if (i % 4) in (1, 2) else r * 0.76
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, fill=("v", lighter(col, 0.45), darker(col, 0.15)), outline=darker(col, 0.45), ow=ow)
    p.circle(cx, cy, r * 0.32, fill=(255, 255, 255), outline=darker(col, 0.45), ow=ow)


def funnel(p, x0, y0, x1, y1, col, ow):
    w, h = x1 - x0, y1 - y0
    pts = [(x0, y0), (x1, y0), (x0 + w * 0.6, y0 + h * 0.52), (x0 + w * 0.6, y1 - h * 0.06),
           (x0 + w * 0.4, y1), (x0 + w * 0.4, y0 + h * 0.52)]
    p.poly(pts, fill=("h", lighter(col, 0.35), darker(col, 0.1)), outline=darker(col, 0.45), ow=ow)
    p.ellipse(x0 + ow * 0.6, y0 - h * 0.06, x1 - ow * 0.6, y0 + h * 0.1, fill=lighter(col, 0.55), outline=darker(col, 0.45), ow=ow * 0.8)


def rounded_tile_mask(size, radius, inset=0):
    """L-mode mask of a rounded square, drawn supersampled."""
    m = Image.new("L", (size * 4, size * 4), 0)
    ImageDraw.Draw(m).rounded_rectangle([inset * 4, inset * 4, size * 4 - 1 - inset * 4, size * 4 - 1 - inset * 4],
                                        radius * 4, fill=255)
    return m.resize((size, size), Image.LANCZOS)


# ---------------------------------------------------------------- emblem

def emblem(p, cx, cy, r, ow):
    """The program's emblem: an open book resting on harbour water."""
    p.circle(cx, cy, r, fill=("v", (62, 122, 196), PAL["navy"]), outline=(14, 30, 60), ow=ow)
    # water
    clip = Image.new("L", p.img.size, 0)
    ImageDraw.Draw(clip).ellipse(p.box(cx - r + ow, cy - r + ow, cx + r - ow, cy + r - ow), fill=255)
    for i, (yy, col) in enumerate([(0.38, (90, 160, 225)), (0.56, (60, 130, 205)), (0.74, (40, 100, 180))]):
        pts = []
        n = 24
        for k in range(n + 1):
            t = k / n
            x = cx - r + 2 * r * t
            pts.append((x, cy + r * yy + math.sin(t * math.pi * 4 + i) * r * 0.035))
        pts += [(cx + r, cy + r), (cx - r, cy + r)]
        layer_before = p.img.copy()
        p.poly(pts, fill=col)
        # keep the water inside the disc
        from PIL import ImageChops
        inside = Image.composite(p.img, layer_before, clip)
        p.img = inside
    # lighthouse on its rock, with a glow around the lamp
    lx = cx + r * 0.56
    p.ellipse(lx - r * 0.17, cy + r * 0.3, lx + r * 0.17, cy + r * 0.46, fill=(70, 70, 80))
    p.circle(lx, cy - r * 0.42, r * 0.2, fill=(255, 240, 170, 90))
    p.poly([(lx - r * 0.1, cy + r * 0.36), (lx - r * 0.065, cy - r * 0.34), (lx + r * 0.065, cy - r * 0.34),
            (lx + r * 0.1, cy + r * 0.36)], fill=(245, 245, 245))
    p.poly([(lx - r * 0.088, cy + r * 0.08), (lx - r * 0.078, cy - r * 0.06), (lx + r * 0.078, cy - r * 0.06),
            (lx + r * 0.088, cy + r * 0.08)], fill=PAL["red"])
    p.rect(lx - r * 0.07, cy - r * 0.48, lx + r * 0.07, cy - r * 0.34, fill=PAL["yellow_l"])
    p.poly([(lx - r * 0.1, cy - r * 0.48), (lx, cy - r * 0.6), (lx + r * 0.1, cy - r * 0.48)], fill=PAL["red"])
    # open book floating on the water
    open_book(p, cx - r * 0.2, cy + r * 0.06, r * 1.02, r * 0.56, PAL["brown"], ow * 0.9)
    p.circle(cx, cy, r, outline=(14, 30, 60), ow=ow)
    p.arc(cx, cy, r - ow * 1.6, 195, 265, (255, 255, 255, 110), ow * 1.0)


def make_emblem_png(size, name):
    p = Painter(size, size, 48)
    ow = max(1.0, 1.6 * p.px * 0.9) if size < 40 else 1.1
    emblem(p, 24, 24, 22.2, ow)
    if size >= 32:
        p.shadow(0.8, (0.0, 0.6), 70)
    p.save(out(name))


# ---------------------------------------------------------------- logos

def make_logo():
    W, H = 280, 176
    p = Painter(W, H, 280)
    emblem(p, 140, 58, 52, 2.4)
    p.text(140, 124, "Vorlix Vider", SERIF, 15, (40, 60, 95), stroke=1.6, stroke_colour=(255, 255, 255, 230))
    p.text(140, 152, "Tomeharbourage", SERIF_B, 31, PAL["navy"], stroke=2.2, stroke_colour=(255, 255, 255, 235))
    p.shadow(2.0, (0, 1.5), 80)
    p.save(out("logo.png"))


def make_logo_button(hover):
    W, H = 70, 44
    p = Painter(W, H, 70)
    if hover:
        p.circle(35, 22, 21.5, fill=("r", (255, 244, 190, 200), (255, 244, 190, 0)))
    emblem(p, 35, 21.5, 18.5, 1.0)
    if hover:
        p.circle(35, 21.5, 18.5, fill=(255, 255, 255, 40))
    p.shadow(0.9, (0, 0.6), 80)
    p.save(out("logo1h.png" if hover else "logo1.png"))


# ---------------------------------------------------------------- small icons

def icon(size, fn, name, shadow=True):
    p = Painter(size, size, 48)
    ow = max(1.2, p.px * 0.95)
    fn(p, ow)
    if shadow and size >= 20:
        p.shadow(0.9, (0.3, 0.9), 60)
    p.save(out(name))


def i_badd(p, ow):
    book(p, 5, 4, 30, 38, PAL["blue"], ow)
    badge_plus(p, 34, 34, 11.5, ow)


def i_bdelete(p, ow):
    book(p, 5, 4, 30, 38, PAL["blue"], ow)
    badge_cross(p, 34, 34, 11.5, ow)


def i_bsearch(p, ow):
    book(p, 4, 3, 28, 36, PAL["blue"], ow)
    magnifier(p, 28, 26, 10.5, ow)


def i_bprinter(p, ow):
    sheet(p, 13, 3, 35, 22, ow, fold=5)
    p.rrect(4, 18, 44, 36, 4, fill=("v", PAL["grey2"], PAL["grey4"]), outline=PAL["grey6"], ow=ow)
    p.rect(6, 21, 42, 23, fill=(255, 255, 255, 120))
    p.circle(38, 26, 1.8, fill=PAL["green_l"])
    p.rect(12, 30, 36, 45, fill=(255, 255, 255), outline=PAL["grey4"], ow=ow)
    for y in (35, 39):
        p.line([(16, y), (32, y)], PAL["grey4"], ow * 0.8)


def i_settings(p, ow):
    gear(p, 24, 24, 21, ow, 8, PAL["grey4"])


def i_details(p, ow):
    sheet(p, 8, 3, 40, 45, ow, fold=9)
    for i, y in enumerate((15, 21, 27, 33, 39)):
        p.line([(13, y), (35 if i % 2 == 0 else 30, y)], PAL["grey4"], ow * 1.1)
    p.circle(35, 36, 9, fill=("v", PAL["blue_l"], PAL["blue"]), outline=PAL["blue_d"], ow=ow)
    p.circle(35, 31.8, 1.6, fill=(255, 255, 255))
    p.line([(35, 35), (35, 40.5)], (255, 255, 255), 2.6)


def i_stat(p, ow):
    p.line([(5, 6), (5, 43), (44, 43)], PAL["grey5"], ow * 1.2)
    for x, hgt, c in ((10, 18, PAL["blue"]), (19, 30, PAL["green"]), (28, 12, PAL["orange"]), (37, 24, PAL["red"])):
        p.rrect(x, 41 - hgt, x + 7, 41, 1, fill=vgrad(c), outline=darker(c, 0.45), ow=ow)


def i_thumb(p, ow):
    for (x, y) in ((3, 3), (26, 3), (3, 26), (26, 26)):
        p.rrect(x, y, x + 19, y + 19, 3, fill=vgrad(PAL["blue"]), outline=PAL["blue_d"], ow=ow)
        p.poly([(x + 3, y + 16), (x + 8, y + 9), (x + 12, y + 13), (x + 14, y + 11), (x + 17, y + 16)],
               fill=(255, 255, 255, 200))


def i_list(p, ow):
    for y in (8, 19, 30, 41):
        p.rrect(4, y - 4, 12, y + 4, 1.5, fill=vgrad(PAL["blue"]), outline=PAL["blue_d"], ow=ow)
        p.line([(17, y), (44, y)], PAL["grey5"], 4)


def i_filter(p, ow):
    funnel(p, 5, 7, 43, 44, PAL["blue"], ow)


def i_shon(p, ow):
    funnel(p, 3, 5, 37, 42, PAL["orange"], ow)
    badge_check(p, 36, 35, 11, ow)


def i_shoff(p, ow):
    funnel(p, 3, 5, 37, 42, PAL["grey3"], ow)
    p.line([(6, 44), (44, 6)], (255, 255, 255), 6)
    p.line([(6, 44), (44, 6)], PAL["grey5"], 3)


def make_rszbut():
    p = Painter(15, 15, 15)
    for (x, y) in ((12, 4), (12, 8), (8, 8), (12, 12), (8, 12), (4, 12)):
        p.circle(x + 0.5, y + 0.5, 1.1, fill=(255, 255, 255, 200))
        p.circle(x, y, 1.1, fill=PAL["grey5"])
    p.save(out("rszbut.png"))


def make_darrow(hover):
    p = Painter(12, 12, 12)
    c = PAL["grey6"] if hover else PAL["grey4"]
    p.poly([(2, 4), (10, 4), (6, 9)], fill=c)
    p.save(out("darrowh.png" if hover else "darrow.png"))


# ---------------------------------------------------------------- page icons

def i_grp1(p, ow):
    book(p, 10, 4, 28, 40, PAL["blue"], ow)


def i_grp2(p, ow):
    p.rrect(8, 6, 40, 45, 3, fill=("v", PAL["brown_l"], PAL["brown"]), outline=PAL["brown_d"], ow=ow)
    p.rect(12, 10, 36, 42, fill=(255, 255, 255), outline=PAL["grey4"], ow=ow * 0.8)
    p.rrect(17, 3, 31, 11, 2, fill=("v", PAL["grey2"], PAL["grey4"]), outline=PAL["grey6"], ow=ow)
    for y in (18, 25, 32):
        p.rect(15, y - 2, 19, y + 2, fill=PAL["blue"])
        p.line([(22, y), (33, y)], PAL["grey4"], ow * 1.1)


def i_grp3(p, ow):
    # a tag with a string: categories
    p.poly([(6, 22), (22, 6), (42, 6), (42, 26), (26, 42)], fill=vgrad(PAL["yellow"]), outline=PAL["yellow_d"], ow=ow)
    p.circle(35, 13, 3, fill=(255, 255, 255), outline=PAL["yellow_d"], ow=ow)
    p.line([(16, 24), (26, 34)], darker(PAL["yellow_d"], 0.1), ow * 1.2)
    p.line([(20, 20), (30, 30)], darker(PAL["yellow_d"], 0.1), ow * 1.2)


def i_grp4(p, ow):
    camera_photo(p, 3, 8, 45, 42, ow)


def i_grp5(p, ow):
    globe(p, 21, 21, 17, ow)
    magnifier(p, 33, 32, 8, ow)


def i_iad1(p, ow):
    # brightness and contrast: a sun around a half black / half white disc
    for k in range(12):
        a = math.radians(k * 30)
        p.line([(24 + 15 * math.cos(a), 24 + 15 * math.sin(a)), (24 + 21 * math.cos(a), 24 + 21 * math.sin(a))],
               PAL["orange"], 3)
    p.circle(24, 24, 12, fill=(255, 255, 255))
    p.pie(24, 24, 12, 90, 270, PAL["grey6"])
    p.circle(24, 24, 12, outline=PAL["grey6"], ow=ow)


def i_iad2(p, ow):
    # rotate and flip: two mirrored triangles and a turning arrow
    p.poly([(6, 40), (21, 40), (21, 16)], fill=vgrad(PAL["blue"]), outline=PAL["blue_d"], ow=ow)
    p.poly([(42, 40), (27, 40), (27, 16)], fill=(255, 255, 255), outline=PAL["blue_d"], ow=ow)
    p.line([(24, 14), (24, 44)], PAL["grey4"], ow, cap=False)
    pts = p.arc(24, 16, 11, 200, 340, PAL["green"], 3)
    ex, ey = pts[-1]
    p.poly([(ex + 4.5, ey - 3.5), (ex + 1.5, ey + 5.5), (ex - 5, ey - 1)], fill=PAL["green"])


def i_iad3(p, ow):
    layer = Painter(p.w, p.h, 48)
    for (cx, cy, c) in ((24, 17, (255, 0, 0)), (16, 30, (0, 255, 0)), (32, 30, (0, 0, 255))):
        q = Painter(p.w, p.h, 48)
        q.circle(cx, cy, 12, fill=c + (255,))
        from PIL import ImageChops
        layer.img = ImageChops.add(layer.img, q.img)
    p.img.alpha_composite(layer.img)
    for (cx, cy) in ((24, 17), (16, 30), (32, 30)):
        p.circle(cx, cy, 12, outline=(0, 0, 0, 110), ow=ow * 0.8)


def i_iad4(p, ow):
    # HSV: hue ring with a value slider under it
    for k in range(36):
        a0 = k * 10
        h = k / 36.0
        import colorsys
        r, g, b = colorsys.hsv_to_rgb(h, 0.9, 1.0)
        p.pie(24, 21, 19, a0 - 0.5, a0 + 10.5, (int(r * 255), int(g * 255), int(b * 255)))
    p.circle(24, 21, 9, fill=("r", (255, 255, 255), (200, 200, 200)))
    p.circle(24, 21, 19, outline=PAL["grey5"], ow=ow)
    p.circle(24, 21, 9, outline=PAL["grey5"], ow=ow)
    p.rrect(6, 41, 42, 46, 2, fill=("h", (0, 0, 0), (255, 255, 255)), outline=PAL["grey5"], ow=ow * 0.8)


def i_iad5(p, ow):
    picture_frame(p, 10, 10, 38, 38, ow)
    p.line([(12, 2), (12, 36), (46, 36)], PAL["grey6"], 3.2)
    p.line([(2, 12), (36, 12), (36, 46)], PAL["grey6"], 3.2)


def i_camon(p, ow):
    camera_video(p, 2, 6, 46, 38, ow)
    badge_play(p, 34, 35, 10.5, ow)


def i_camoff(p, ow):
    camera_video(p, 2, 6, 46, 38, ow)
    badge_stop(p, 34, 35, 10.5, ow)


def i_camcapt(p, ow):
    camera_photo(p, 3, 7, 45, 43, ow)


def i_reppdf(p, ow):
    sheet(p, 7, 2, 41, 46, ow, fold=9)
    for r in range(4):
        y = 15 + r * 6
        p.line([(12, y), (36, y)], PAL["grey3"], ow * 0.9)
    p.line([(20, 13), (20, 33)], PAL["grey3"], ow * 0.9)
    p.rrect(4, 31, 36, 43, 2, fill=vgrad(PAL["red"]), outline=PAL["red_d"], ow=ow)
    p.text(20, 37.3, "PDF", SANS_B, 9.5, (255, 255, 255))


def i_rephtml(p, ow):
    sheet(p, 7, 2, 41, 46, ow, fold=9)
    for r in range(3):
        y = 14 + r * 6
        p.line([(12, y), (30, y)], PAL["grey3"], ow * 0.9)
    globe(p, 30, 34, 12, ow)


# ---------------------------------------------------------------- 96 px pictures

def tile(p, col, ow=1.0):
    p.rrect(1, 1, 95, 95, 14, fill=("v", lighter(col, 0.45), darker(col, 0.05)),
            outline=darker(col, 0.35), ow=ow)
    p.rrect(4, 4, 92, 40, 11, fill=(255, 255, 255, 40))


def ct01(p):  # stack of books
    tile(p, (176, 132, 80))
    cols = [PAL["red"], PAL["blue"], PAL["green"], PAL["purple"]]
    y = 78
    for i, (c, w) in enumerate(zip(cols, (62, 56, 60, 50))):
        x = 48 - w / 2 + (i % 2) * 4 - 2
        p.rrect(x, y - 12, x + w, y, 2.5, fill=vgrad(c), outline=darker(c, 0.5), ow=1.2)
        p.rect(x + 3, y - 10, x + w - 3, y - 8.5, fill=(255, 255, 255, 70))
        p.rect(x + w - 7, y - 11, x + w - 5, y - 1, fill=PAL["gold"])
        y -= 13
    p.shadow(1.2, (0.5, 1.2), 70)


def ct02(p):  # open book
    tile(p, PAL["blue"])
    open_book(p, 48, 52, 70, 44, PAL["blue_d"], 1.3)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct03(p):  # bookshelf
    tile(p, (150, 105, 60))
    p.rrect(12, 14, 84, 84, 3, fill=("v", (110, 70, 35), (80, 50, 25)), outline=(60, 35, 15), ow=1.2)
    for row, y in enumerate((44, 78)):
        x = 16
        widths = [7, 9, 6, 8, 10, 7, 9] if row == 0 else [9, 6, 8, 7, 11, 8, 7]
        cs = [PAL["red"], PAL["blue"], PAL["green"], PAL["orange"], PAL["purple"], PAL["teal"], PAL["yellow"]]
        for i, w in enumerate(widths):
            h = 24 + ((i * 7 + row * 3) % 5)
            if row == 0 and i == 6:
                p.poly([(x, y), (x + 5, y - h + 2), (x + 13, y - h + 4), (x + 8, y)], fill=vgrad(cs[i]), outline=darker(cs[i], 0.5), ow=1)
                break
            p.rrect(x, y - h, x + w, y, 1, fill=("h", lighter(cs[(i + row * 2) % 7], 0.3), darker(cs[(i + row * 2) % 7], 0.2)),
                    outline=darker(cs[(i + row * 2) % 7], 0.5), ow=0.9)
            p.rect(x + 1.5, y - h + 4, x + w - 1.5, y - h + 6, fill=PAL["gold"])
            x += w + 0.6
        p.rect(14, y, 82, y + 4, fill=("v", PAL["brown_l"], PAL["brown"]))
    p.shadow(1.2, (0.5, 1.2), 70)


def ct04(p):  # closed book with ribbon bookmark
    tile(p, PAL["green"])
    book(p, 24, 10, 48, 70, PAL["green_d"], 1.4, label=False)
    p.rrect(38, 22, 64, 34, 2, fill=PAL["gold"], outline=PAL["gold_d"], ow=1)
    p.line([(41, 28), (61, 28)], PAL["gold_d"], 1.2)
    p.poly([(56, 60), (64, 60), (64, 88), (60, 83), (56, 88)], fill=PAL["red"], outline=PAL["red_d"], ow=1)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct05(p):  # reference: book and magnifier
    tile(p, PAL["teal"])
    book(p, 16, 10, 46, 66, PAL["navy"], 1.4)
    magnifier(p, 58, 54, 15, 1.4)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct06(p):  # travel: book and globe
    tile(p, (80, 170, 220))
    book(p, 14, 18, 42, 62, PAL["brown"], 1.4)
    globe(p, 62, 46, 22, 1.4)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct07(p):  # science: book with atom
    tile(p, PAL["purple"])
    book(p, 22, 10, 52, 72, (60, 60, 90), 1.4, label=False)
    cx, cy = 51, 36
    for a in (0, 60, 120):
        pts = []
        for k in range(41):
            t = 2 * math.pi * k / 40
            x, y = 16 * math.cos(t), 6 * math.sin(t)
            ra = math.radians(a)
            pts.append((cx + x * math.cos(ra) - y * math.sin(ra), cy + x * math.sin(ra) + y * math.cos(ra)))
        p.line(pts, PAL["blue_l"], 1.6)
    p.circle(cx, cy, 3.2, fill=PAL["orange_l"])
    p.shadow(1.2, (0.5, 1.2), 70)


def ct08(p):  # romance: book with heart
    tile(p, PAL["rose"])
    book(p, 22, 10, 52, 72, PAL["rose_d"], 1.4, label=False)
    cx, cy, s = 51, 38, 13
    pts = []
    for k in range(60):
        t = 2 * math.pi * k / 60
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * s / 16, cy + y * s / 16))
    p.poly(pts, fill=("v", (255, 120, 140), (210, 20, 60)), outline=(140, 0, 40), ow=1.1)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct09(p):  # fantasy: night, moon and stars over a book
    tile(p, (40, 50, 110))
    for (x, y, r) in ((18, 20, 1.6), (30, 12, 1.1), (78, 16, 1.4), (70, 30, 1.0), (14, 40, 1.0), (84, 44, 1.2)):
        p.circle(x, y, r, fill=(255, 250, 200))
    moon = Painter(96, 96, 96)
    moon.circle(48, 30, 16, fill=PAL["yellow_l"])
    cut = Painter(96, 96, 96)
    cut.circle(56, 25, 14, fill=(0, 0, 0))
    from PIL import ImageChops
    r_, g_, b_, a_ = moon.img.split()
    a_ = ImageChops.subtract(a_, cut.img.split()[3])
    p.img.alpha_composite(Image.merge("RGBA", (r_, g_, b_, a_)))
    open_book(p, 48, 66, 64, 34, PAL["purple_d"], 1.3)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct10(p):  # music: book and note
    tile(p, PAL["orange"])
    book(p, 14, 14, 46, 66, PAL["brown_d"], 1.4)
    p.ellipse(52, 62, 66, 72, fill=PAL["grey6"])
    p.ellipse(72, 56, 86, 66, fill=PAL["grey6"])
    p.line([(65, 66), (65, 28)], PAL["grey6"], 2.6, cap=False)
    p.line([(85, 60), (85, 22)], PAL["grey6"], 2.6, cap=False)
    p.poly([(63.7, 26), (86.3, 20), (86.3, 28), (63.7, 34)], fill=PAL["grey6"])
    p.shadow(1.2, (0.5, 1.2), 70)


def ct11(p):  # poetry: quill and ink pot on a page
    tile(p, (210, 185, 140))
    sheet(p, 16, 10, 62, 80, 1.2, fold=10)
    for k in range(6):
        y = 30 + k * 7
        p.line([(22, y), (54 - (k % 3) * 6, y)], PAL["grey3"], 1.2)
    p.rrect(58, 66, 82, 86, 4, fill=("v", (80, 80, 110), (30, 30, 50)), outline=(10, 10, 20), ow=1.1)
    p.rect(63, 62, 77, 67, fill=(60, 60, 80))
    p.poly([(70, 64), (88, 14), (92, 12), (90, 20), (74, 62)], fill=("h", (255, 255, 255), PAL["grey2"]),
           outline=PAL["grey4"], ow=1)
    p.line([(71, 64), (90, 14)], PAL["grey4"], 0.9)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct12(p):  # comics: speech bubble and book
    tile(p, PAL["yellow"])
    book(p, 12, 22, 44, 62, PAL["red"], 1.4, label=False)
    p.ellipse(38, 10, 88, 46, fill=(255, 255, 255), outline=PAL["grey6"], ow=1.4)
    p.poly([(50, 40), (44, 56), (60, 43)], fill=(255, 255, 255))
    p.line([(50, 42), (44, 56), (60, 44.5)], PAL["grey6"], 1.4)
    p.text(63, 28.5, "WOW!", SANS_B, 11.5, PAL["red"])
    p.shadow(1.2, (0.5, 1.2), 70)


def ct13(p):  # children's books: letter blocks
    tile(p, PAL["green_l"])
    book(p, 10, 10, 40, 56, PAL["blue"], 1.3, label=False)
    for (x, y, c, ch) in ((44, 58, PAL["red"], "A"), (66, 58, PAL["blue"], "B"), (55, 36, PAL["orange"], "C")):
        p.rrect(x, y, x + 22, y + 22, 3, fill=vgrad(c), outline=darker(c, 0.5), ow=1.2)
        p.text(x + 11, y + 11.5, ch, SANS_B, 15, (255, 255, 255))
    p.shadow(1.2, (0.5, 1.2), 70)


def ct14(p):  # cookbook: book with fork and spoon
    tile(p, PAL["red"])
    book(p, 20, 10, 52, 72, (250, 245, 235), 1.4, label=False)
    p.line([(40, 22), (40, 60)], PAL["grey5"], 3)
    for dx in (-4.5, 0, 4.5):
        p.line([(40 + dx, 20), (40 + dx, 32)], PAL["grey5"], 1.8)
    p.line([(35.5, 32), (44.5, 32)], PAL["grey5"], 2.2)
    p.ellipse(51, 20, 61, 34, fill=PAL["grey5"])
    p.line([(56, 32), (56, 60)], PAL["grey5"], 3)
    p.shadow(1.2, (0.5, 1.2), 70)


def ct15(p):  # antique book with clasp and corners
    tile(p, (120, 40, 40))
    book(p, 20, 10, 56, 74, (110, 60, 30), 1.4, label=False)
    p.poly([(20.5, 10.5), (30, 10.5), (20.5, 20)], fill=PAL["gold"])
    p.poly([(75.5, 10.5), (66, 10.5), (75.5, 20)], fill=PAL["gold"])
    p.poly([(20.5, 68.5), (30, 68.5), (20.5, 59)], fill=PAL["gold"])
    p.poly([(75.5, 68.5), (66, 68.5), (75.5, 59)], fill=PAL["gold"])
    p.rrect(64, 32, 80, 44, 2, fill=("v", PAL["gold"], PAL["gold_d"]), outline=(110, 80, 10), ow=1)
    p.circle(51, 39, 9, outline=PAL["gold"], ow=1.6)
    p.circle(51, 39, 3, fill=PAL["gold"])
    p.shadow(1.2, (0.5, 1.2), 70)


CT = [ct01, ct02, ct03, ct04, ct05, ct06, ct07, ct08, ct09, ct10, ct11, ct12, ct13, ct14, ct15]


def tile_alpha():
    return rounded_tile_mask(96, 14, 1)


def make_96(fn, name):
    p = Painter(96, 96, 96)
    fn(p)
    img = p.result()
    # the tile shape: the program applies the alpha of aimg.png as well
    r, g, b, a = img.split()
    from PIL import ImageChops
    a = ImageChops.multiply(a, tile_alpha())
    Image.merge("RGBA", (r, g, b, a)).save(out(name), optimize=True)


def make_noimage():
    def fn(p):
        p.rrect(1, 1, 95, 95, 14, fill=("v", (240, 240, 238), (214, 216, 212)), outline=PAL["grey3"], ow=1.2)
        # a grey, empty picture frame
        p.rrect(20, 24, 76, 70, 4, fill=(250, 250, 250), outline=PAL["grey4"], ow=2)
        p.circle(61, 37, 5, fill=PAL["grey3"])
        p.poly([(24, 66), (40, 44), (52, 58), (58, 52), (72, 66)], fill=PAL["grey3"])
        p.rrect(20, 24, 76, 70, 4, outline=PAL["grey4"], ow=2)
    make_96(fn, "noimage.png")


def make_aimg():
    def fn(p):
        p.rrect(1, 1, 95, 95, 14, fill=("v", (250, 250, 248), (222, 224, 220)), outline=PAL["grey3"], ow=1.2)
        picture_frame(p, 18, 22, 70, 66, 1.6)
        badge_plus(p, 68, 66, 14, 1.4)
    make_96(fn, "aimg.png")


# ---------------------------------------------------------------- main

def main():
    global OUT
    here = os.path.dirname(os.path.abspath(__file__))
    OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "thdata", "images")
    os.makedirs(OUT, exist_ok=True)

    make_emblem_png(64, "thicon.png")
    make_emblem_png(24, "appicon.png")
    make_emblem_png(256, "tomeharbourage.png")
    make_logo()
    make_logo_button(False)
    make_logo_button(True)

    for size, fn, name in [
        (32, i_badd, "badd.png"), (32, i_bdelete, "bdelete.png"), (32, i_bsearch, "bsearch.png"),
        (24, i_bprinter, "bprinter.png"), (24, i_settings, "settings.png"),
        (24, i_details, "details.png"), (24, i_stat, "stat.png"),
        (16, i_thumb, "thumb.png"), (16, i_list, "list.png"), (16, i_filter, "filter.png"),
        (16, i_shon, "shon.png"), (16, i_shoff, "shoff.png"),
        (48, i_grp1, "grp1.png"), (48, i_grp2, "grp2.png"), (48, i_grp3, "grp3.png"),
        (48, i_grp4, "grp4.png"), (48, i_grp5, "grp5.png"),
        (48, i_iad1, "iad1.png"), (48, i_iad2, "iad2.png"), (48, i_iad3, "iad3.png"),
        (48, i_iad4, "iad4.png"), (48, i_iad5, "iad5.png"),
        (32, i_camon, "camon.png"), (32, i_camoff, "camoff.png"), (32, i_camcapt, "camcapt.png"),
        (48, i_reppdf, "rep-pdf.png"), (48, i_rephtml, "rep-html.png"),
    ]:
        icon(size, fn, name)
    make_rszbut()
    make_darrow(False)
    make_darrow(True)
    make_noimage()
    make_aimg()
    for i, fn in enumerate(CT, 1):
        make_96(fn, "ctbook%02d.png" % i)


if __name__ == "__main__":
    main()
