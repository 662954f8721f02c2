#!/usr/bin/env python3
"""Draws the program's icons: the application icon and one icon per file type, as SVG and as
PNG at the hicolor sizes. Plain Python (no imaging library); run it again after changing a
shape and commit what it writes:

    python3 resources/desktop/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256)

# Every shape works in a 256 x 256 canvas: ("rect", x, y, w, h, radius, colour),
# ("poly", [(x, y), ...], colour), ("line", [(x, y), ...], width, colour),
# ("circle", cx, cy, r, colour).


def drop(cx, cy, r, colour):
    """A water drop: a circle of radius r with a point above it."""
    d = 2.1 * r
    tip = (cx, cy - d)
    beta = math.acos(r / d)  # from the upward vertical to where the sides touch the circle
    start = math.pi / 2 - beta
    sweep = 2 * math.pi - 2 * beta
    pts = []
    for i in range(41):
        a = start - i * sweep / 40
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return ("poly", [tip] + pts, colour)


def isotherm_curve(x0, y0, w, h):
    """The S-shaped sorption isotherm: moisture against water activity."""
    pts = []
    c, k = 25.0, 0.72  # a GAB curve: steep at first, flat in the middle, rising at the end
    top = c * k / ((1 - k) * (1 - k + c * k))
    for i in range(25):
        t = i / 24
        m = c * k * t / ((1 - k * t) * (1 - k * t + c * k * t)) / top
        pts.append((x0 + t * w, y0 + h - m * h))
    return pts


BLUE = "#1f6fb2"
LIGHT = "#e8f2fb"
WHITE = "#ffffff"
ORANGE = "#e07b24"
GREEN = "#3d8b3d"
GREY = "#5d6670"


def page(band):
    """A document page with a folded corner and a coloured band at its foot."""
    return [
        ("poly", [(48, 16), (172, 16), (212, 56), (212, 240), (48, 240)], "#c9ced4"),
        ("poly", [(54, 22), (168, 22), (206, 60), (206, 234), (54, 234)], WHITE),
        ("poly", [(168, 22), (168, 60), (206, 60)], "#c9ced4"),
        ("rect", 54, 196, 152, 38, 0, band),
    ]


ICONS = {
    "apps/hygrana": [
        ("rect", 12, 12, 232, 232, 44, BLUE),
        ("rect", 28, 28, 200, 200, 32, LIGHT),
        ("line", [(52, 60), (52, 204), (208, 204)], 10, GREY),
        ("line", isotherm_curve(56, 70, 148, 130), 14, ORANGE),
        drop(92, 104, 24, BLUE),
    ],
    "mimetypes/application-x-hygrana-test": page(BLUE) + [
        drop(130, 130, 30, BLUE),
    ],
    "mimetypes/application-x-hygrana-isotherm": page(ORANGE) + [
        ("line", [(76, 60), (76, 180), (186, 180)], 8, GREY),
        ("line", isotherm_curve(80, 70, 100, 104), 12, ORANGE),
    ],
    "mimetypes/application-x-hygrana-config": page(GREEN) + [
        ("rect", 76, 64, 108, 16, 6, GREEN),
        ("rect", 76, 100, 84, 16, 6, GREEN),
        ("rect", 76, 136, 100, 16, 6, GREEN),
        ("circle", 176, 108, 14, BLUE),
    ],
}


def svg(shapes):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
           'viewBox="0 0 256 256">']
    for s in shapes:
        kind = s[0]
        if kind == "rect":
            _, x, y, w, h, r, c = s
            out.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{c}"/>')
        elif kind == "poly":
            pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in s[1])
            out.append(f'  <polygon points="{pts}" fill="{s[2]}"/>')
        elif kind == "line":
            pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in s[1])
            out.append(f'  <polyline points="{pts}" fill="none" stroke="{s[3]}" '
                       f'stroke-width="{s[2]}" stroke-linecap="round" stroke-linejoin="round"/>')
        elif kind == "circle":
            _, cx, cy, r, c = s
            out.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def covers(s, x, y):
    kind = s[0]
    if kind == "rect":
        _, rx, ry, w, h, r, _c = s
        if not (rx <= x <= rx + w and ry <= y <= ry + h):
            return False
        dx = max(rx + r - x, 0, x - (rx + w - r))
        dy = max(ry + r - y, 0, y - (ry + h - r))
        return dx * dx + dy * dy <= r * r
    if kind == "circle":
        _, cx, cy, r, _c = s
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "poly":
        pts = s[1]
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    if kind == "line":
        pts, half = s[1], s[2] / 2
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            px, py = ax + t * vx - x, ay + t * vy - y
            if px * px + py * py <= half * half:
                return True
        return False
    raise ValueError(kind)


def rgb(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def bounds(s):
    if s[0] == "rect":
        return s[1], s[2], s[1] + s[3], s[2] + s[4]
    if s[0] == "circle":
        return s[1] - s[3], s[2] - s[3], s[1] + s[3], s[2] + s[3]
    pts = s[1]
    pad = s[2] / 2 if s[0] == "line" else 0
    return (min(p[0] for p in pts) - pad, min(p[1] for p in pts) - pad,
            max(p[0] for p in pts) + pad, max(p[1] for p in pts) + pad)


def raster(shapes, size, sub=3):
    scale = 256 / size
    colours = [rgb(s[-1]) for s in shapes]
    boxes = [bounds(s) for s in shapes]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) * scale
                    y = (py + (sy + 0.5) / sub) * scale
                    hit = None
                    for k in range(len(shapes) - 1, -1, -1):
                        x0, y0, x1, y1 = boxes[k]
                        if x0 <= x <= x1 and y0 <= y <= y1 and covers(shapes[k], x, y):
                            hit = colours[k]
                            break
                    if hit:
                        r += hit[0]
                        g += hit[1]
                        b += hit[2]
                        a += 1
            n = sub * sub
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    for name, shapes in ICONS.items():
        context, base = name.split("/")
        d = os.path.join(OUT, "scalable", context)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, base + ".svg"), "w") as f:
            f.write(svg(shapes))
        for size in SIZES:
            d = os.path.join(OUT, f"{size}x{size}", context)
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, base + ".png"), "wb") as f:
                f.write(png(raster(shapes, size), size))
        print("drew", name)


if __name__ == "__main__":
    main()
