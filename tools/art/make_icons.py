#!/usr/bin/env python3
"""Draws the program's icon for the desktop: hicolor PNG sizes and an SVG.

Usage:  python3 tools/art/make_icons.py [output-folder]
Default output folder: packaging/icons. The PNG files are drawn by the same
emblem code as thdata/images (make_images.py); the SVG follows the same
geometry on the same 48-unit canvas, so both look alike at every size.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images  # noqa: E402
from painter import PAL, lighter, darker  # noqa: E402

SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def hexc(c):
    return "#%02x%02x%02x" % tuple(c[:3])


def pts(points):
    return " ".join("%.3f,%.3f" % p for p in points)


def vgrad_def(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
            '</linearGradient>' % (gid, hexc(top), hexc(bottom)))


def svg_emblem():
    cx, cy, r, ow = 24.0, 24.0, 22.2, 1.1
    defs = []
    body = []
    defs.append(vgrad_def("disc", (62, 122, 196), PAL["navy"]))
    defs.append('<clipPath id="inside"><circle cx="%g" cy="%g" r="%g"/></clipPath>' % (cx, cy, r - ow))
    body.append('<circle cx="%g" cy="%g" r="%g" fill="url(#disc)"/>' % (cx, cy, r))
    # water
    waves = []
    for i, (yy, col) in enumerate([(0.38, (90, 160, 225)), (0.56, (60, 130, 205)), (0.74, (40, 100, 180))]):
        n = 24
        w = [(cx - r + 2 * r * k / n, cy + r * yy + math.sin(k / n * math.pi * 4 + i) * r * 0.035)
             for k in range(n + 1)]
        w += [(cx + r, cy + r), (cx - r, cy + r)]
        waves.append('<polygon points="%s" fill="%s"/>' % (pts(w), hexc(col)))
    body.append('<g clip-path="url(#inside)">%s</g>' % "".join(waves))
    # lighthouse on its rock, with a glow around the lamp
    lx = cx + r * 0.56
    body.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#46464f"/>'
                % (lx, cy + r * 0.38, r * 0.17, r * 0.08))
    body.append('<circle cx="%g" cy="%g" r="%g" fill="#fff0aa" fill-opacity="0.35"/>'
                % (lx, cy - r * 0.42, r * 0.2))
    body.append('<polygon points="%s" fill="#f5f5f5"/>' % pts(
        [(lx - r * 0.1, cy + r * 0.36), (lx - r * 0.065, cy - r * 0.34),
         (lx + r * 0.065, cy - r * 0.34), (lx + r * 0.1, cy + r * 0.36)]))
    body.append('<polygon points="%s" fill="%s"/>' % (pts(
        [(lx - r * 0.088, cy + r * 0.08), (lx - r * 0.078, cy - r * 0.06),
         (lx + r * 0.078, cy - r * 0.06), (lx + r * 0.088, cy + r * 0.08)]), hexc(PAL["red"])))
    body.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                % (lx - r * 0.07, cy - r * 0.48, r * 0.14, r * 0.14, hexc(PAL["yellow_l"])))
    body.append('<polygon points="%s" fill="%s"/>' % (pts(
        [(lx - r * 0.1, cy - r * 0.48), (lx, cy - r * 0.6), (lx + r * 0.1, cy - r * 0.48)]), hexc(PAL["red"])))
    # open book floating on the water
    bx, by, w, h, cover, bow = cx - r * 0.2, cy + r * 0.06, r * 1.02, r * 0.56, PAL["brown"], ow * 0.9
    x0, x1, y0, y1 = bx - w / 2, bx + w / 2, by - h / 2, by + h / 2
    defs.append(vgrad_def("cover", lighter(cover, 0.3), darker(cover, 0.15)))
    defs.append(vgrad_def("page", (255, 255, 255), PAL["cream"]))
    body.append('<polygon points="%s" fill="url(#cover)" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                % (pts([(x0 - w * 0.03, y0 + h * 0.12), (bx, y0 + h * 0.22), (x1 + w * 0.03, y0 + h * 0.12),
                        (x1 + w * 0.03, y1 + h * 0.06), (bx, y1 + h * 0.14), (x0 - w * 0.03, y1 + h * 0.06)]),
                   hexc(darker(cover, 0.4)), bow))

    def edge(t, f):
        x = bx + sign * (w / 2) * t
        sag = math.sin(t * math.pi) * h * 0.08
        top = y0 + h * 0.06 - sag + (1 - t) * h * 0.06
        bot = y1 - sag * 0.6 + (1 - t) * h * 0.05
        return (x, top + (bot - top) * f)
    for sign in (-1, 1):
        n = 12
        outline = [edge(i / n, 0) for i in range(n + 1)] + [edge(i / n, 1) for i in range(n, -1, -1)]
        body.append('<polygon points="%s" fill="url(#page)" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                    % (pts(outline), hexc(PAL["grey4"]), bow * 0.8))
        for k in range(4):
            f = 0.25 + k * 0.15
            line = [edge(0.18 + 0.64 * i / 8, f) for i in range(9)]
            body.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
                        % (pts(line), hexc(PAL["grey3"]), bow * 0.55))
    body.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g"/>'
                % (bx, y0 + h * 0.12, bx, y1 + h * 0.02, hexc(PAL["grey4"]), bow * 0.7))
    # rim and highlight
    body.append('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#0e1e3c" stroke-width="%g"/>' % (cx, cy, r, ow))
    a0, a1, rr = math.radians(195), math.radians(265), r - ow * 1.6
    body.append('<path d="M %.3f %.3f A %g %g 0 0 1 %.3f %.3f" fill="none" stroke="#ffffff" stroke-opacity="0.43" '
                'stroke-width="%g" stroke-linecap="round"/>'
                % (cx + rr * math.cos(a0), cy + rr * math.sin(a0), rr, rr,
                   cx + rr * math.cos(a1), cy + rr * math.sin(a1), ow))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
            '<title>Vorlix Vider Tomeharbourage</title>\n<defs>%s</defs>\n%s\n</svg>\n'
            % ("".join(defs), "\n".join(body)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    make_images.OUT = out
    for size in SIZES:
        make_images.make_emblem_png(size, "tomeharbourage-%d.png" % size)
    with open(os.path.join(out, "tomeharbourage.svg"), "w", encoding="utf-8") as f:
        f.write(svg_emblem())


if __name__ == "__main__":
    main()
