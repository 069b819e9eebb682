#!/usr/bin/env python3
"""Draws Kelvane's bitmaps and icons: the skinned frame, buttons, header
backgrounds and the small icons of the list and trees.

    make_art.py OUTPUT_DIR

Writes 24-bit BMP files named by resource id (129.bmp ...) and 32-bit icons
(128.ico with 16 x 16 and 32 x 32 images, 164.ico ...). Shapes are drawn with
4 x 4 supersampling so that edges are smooth at 1:1."""

import math
import os
import struct
import sys

PANEL = (93, 183, 255)        # body of every dialog and of the static texts
PANEL_TEXT = (30, 62, 147)
KEY = (255, 0, 0)             # left out when a push button is drawn
BORDER = (22, 58, 132)
WHITE = (255, 255, 255)
SS = 4                        # supersampling per axis


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def band(y):
    """Colour of the title band at row y (0..24)."""
    return mix((78, 150, 232), (28, 92, 190), min(max(y / 24.0, 0.0), 1.0))


def toolbar(y, h):
    """The light strip the main window's command buttons sit on."""
    return mix((236, 246, 255), (170, 214, 252), y / max(h - 1, 1))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0), alpha=255):
        self.w, self.h = w, h
        self.px = [[list(fill) + [alpha] for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            p = self.px[y][x]
            if p[3] == 0:
                p[0:3] = c
                p[3] = int(round(255 * a))
                return
            pa = p[3] / 255.0
            oa = a + pa * (1 - a)
            for i in range(3):
                p[i] = int(round((c[i] * a + p[i] * pa * (1 - a)) / oa))
            p[3] = int(round(255 * oa))

    def shape(self, inside, c, x0=0, y0=0, x1=None, y1=None):
        """Covers each pixel by the share of its subsamples where inside(x, y) holds."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            n += 1
                if n:
                    col = c(x, y) if callable(c) else c
                    self.set(x, y, col, n / (SS * SS))

    def rrect(self, x0, y0, x1, y1, r, c):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, c, x0 - 1, y0 - 1, x1 + 1, y1 + 1)

    def circle(self, cx, cy, r, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)

    def ring(self, cx, cy, r0, r1, c):
        self.shape(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, c,
                   cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1)

    def poly(self, pts, c):
        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, c, min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c(x, y) if callable(c) else c)

    def bmp(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for x in range(self.w):
                r, g, b, _ = self.px[y][x]
                line += bytes((b, g, r))
            line += bytes(row - len(line))
            data += line
        head = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, 'wb') as f:
            f.write(head + info + data)

    def icon_image(self):
        xor = bytearray()
        for y in range(self.h - 1, -1, -1):
            for x in range(self.w):
                r, g, b, a = self.px[y][x]
                xor += bytes((b, g, r, a))
        mask_row = ((self.w + 31) // 32) * 4
        mask = bytearray()
        for y in range(self.h - 1, -1, -1):
            bits = bytearray(mask_row)
            for x in range(self.w):
                if self.px[y][x][3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        return info + xor + mask


def write_icon(path, canvases):
    images = [c.icon_image() for c in canvases]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        out += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


# ---- the frame of every dialog (65 x 50): band, rounded outline, body

def frame():
    w, h = 65, 50
    c = Canvas(w, h, PANEL)
    for y in range(h):
        for x in range(w):
            if y < 25:
                c.px[y][x][0:3] = band(y)
    # a light line under the band, and the outline
    for x in range(w):
        c.px[25][x][0:3] = (180, 222, 255)
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                c.px[y][x][0:3] = BORDER
    # the corners hold the rounded outline (the window region cuts outside it)
    for (cx, cy) in ((5.5, 5.5), (w - 5.5, 5.5), (5.5, h - 5.5), (w - 5.5, h - 5.5)):
        for y in range(h):
            for x in range(w):
                dx = (x + 0.5) - cx
                dy = (y + 0.5) - cy
                near_x = (x < 6 and cx < 10) or (x >= w - 6 and cx > 10)
                near_y = (y < 6 and cy < 10) or (y >= h - 6 and cy > 10)
                if near_x and near_y:
                    d = math.hypot(dx, dy)
                    if 4.5 <= d <= 5.6:
                        c.px[y][x][0:3] = BORDER
                    elif d > 5.6:
                        c.px[y][x][0:3] = BORDER
    # a soft highlight along the top of the band
    for x in range(3, w - 3):
        c.px[1][x][0:3] = mix(band(1), WHITE, 0.35)
    return c


# ---- dialog push buttons (71 x 22), corners in the transparent key

def push_button(top, bottom, edge, glow=None):
    w, h = 71, 22
    c = Canvas(w, h, KEY)
    inner = Canvas(w, h, KEY, 0)
    inner.rrect(0, 0, w, h, 5, edge)
    inner.rrect(1, 1, w - 1, h - 1, 4, lambda x, y: mix(top, bottom, y / (h - 1)))
    if glow:
        inner.rrect(2, 2, w - 2, h - 2, 3, lambda x, y: mix(glow, bottom, y / (h - 1)))
        inner.rrect(3, 3, w - 3, h - 3, 2, lambda x, y: mix(top, bottom, y / (h - 1)))
    # the key shows where the outline is not fully covered: no blended edges
    for y in range(h):
        for x in range(w):
            p = inner.px[y][x]
            if p[3] >= 128:
                c.px[y][x][0:3] = p[0:3]
    return c


# ---- the title-bar buttons (16 x 16), on the band colour of their rows 5..20

def title_button(glyph, state):
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            c.px[y][x][0:3] = band(5 + y)
    face = {'normal': None, 'hover': (120, 186, 255), 'pressed': (20, 62, 140)}[state]
    if face:
        c.rrect(0.5, 0.5, 15.5, 15.5, 3, face)
    ink = WHITE
    if glyph == 'close':
        c.poly([(3.5, 4.8), (4.8, 3.5), (12.5, 11.2), (11.2, 12.5)], ink)
        c.poly([(11.2, 3.5), (12.5, 4.8), (4.8, 12.5), (3.5, 11.2)], ink)
    elif glyph == 'about':
        c.ring(8, 8, 5.2, 6.6, ink)
        c.rect(7, 7, 9, 12, ink)
        c.rect(7, 4, 9, 6, ink)
    else:
        c.rect(4, 11, 12, 13, ink)
    return c


# ---- the command strip of the main window

def strip_button(w, h, state):
    c = Canvas(w, h)
    c.rect(0, 0, w, h, lambda x, y: toolbar(y, h))
    if state == 'hover':
        c.rrect(0.5, 0.5, w - 0.5, h - 0.5, 3, (255, 196, 80))
        c.rrect(1.5, 1.5, w - 1.5, h - 1.5, 2, lambda x, y: mix((255, 248, 220), (255, 222, 140), y / (h - 1)))
    elif state == 'pressed':
        c.rrect(0.5, 0.5, w - 0.5, h - 0.5, 3, (214, 150, 40))
        c.rrect(1.5, 1.5, w - 1.5, h - 1.5, 2, lambda x, y: mix((255, 214, 120), (255, 238, 190), y / (h - 1)))
    return c


def command_icon(glyph, state):
    c = strip_button(20, 20, 'hover' if state == 'hover' else 'normal')
    gray = state == 'disabled'
    if glyph == 'start':
        col = (150, 150, 150) if gray else (32, 160, 60)
        c.poly([(6, 4), (16, 10), (6, 16)], col)
    elif glyph == 'pause':
        col = (150, 150, 150) if gray else (30, 90, 200)
        c.rrect(5, 4, 8.5, 16, 1, col)
        c.rrect(11.5, 4, 15, 16, 1, col)
    elif glyph == 'stop':
        col = (150, 150, 150) if gray else (210, 50, 40)
        c.rrect(5, 5, 15, 15, 1.5, col)
    elif glyph in ('export', 'import'):
        c.rrect(3, 9, 17, 17, 1.5, (110, 80, 30))
        c.rrect(4, 10, 16, 16, 1, (250, 210, 110))
        arrow = (30, 120, 210)
        if glyph == 'export':
            c.poly([(10, 1.5), (15, 6.5), (12, 6.5), (12, 12), (8, 12), (8, 6.5), (5, 6.5)], arrow)
        else:
            c.poly([(10, 13), (15, 8), (12, 8), (12, 1.5), (8, 1.5), (8, 8), (5, 8)], arrow)
    return c


# ---- list header items (63 x 20): column 0 is stretched, the last column ends the item

def header(pressed):
    w, h = 63, 20
    c = Canvas(w, h)
    top, bottom = ((250, 252, 255), (196, 226, 252)) if not pressed else ((176, 212, 248), (222, 238, 255))
    c.rect(0, 0, w, h, lambda x, y: mix(top, bottom, y / (h - 1)))
    for y in range(h):
        c.px[y][w - 1][0:3] = (120, 160, 210) if 3 <= y < h - 3 else mix(top, bottom, y / (h - 1))
        c.px[h - 1][0][0:3] = (120, 160, 210)
    for x in range(w):
        c.px[h - 1][x][0:3] = (120, 160, 210)
    return c


# ---- icons (16 x 16, 32-bit with alpha)

def gear(c, cx, cy, r_out, r_in, teeth, col, hole):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        a = math.atan2(dy, dx) * teeth / (2 * math.pi)
        tooth = (a - math.floor(a)) < 0.5
        r = r_out if tooth else r_in
        return hole <= d <= r
    c.shape(inside, col, cx - r_out - 1, cy - r_out - 1, cx + r_out + 1, cy + r_out + 1)


def app_icon(n):
    c = Canvas(n, n, (0, 0, 0), 0)
    s = n / 16.0
    c.rrect(0.5 * s, 0.5 * s, 15.5 * s, 15.5 * s, 3.5 * s, lambda x, y: mix((90, 170, 250), (24, 84, 186), y / n))
    gear(c, 8 * s, 8 * s, 6.2 * s, 4.6 * s, 8, WHITE, 2.0 * s)
    c.circle(8 * s, 8 * s, 1.3 * s, (255, 200, 60))
    return c


def status_icon(kind):
    c = Canvas(16, 16, (0, 0, 0), 0)
    if kind == 'auto':         # 165: starts with the system
        c.circle(8, 8, 7, (20, 120, 40))
        c.circle(8, 8, 6, lambda x, y: mix((110, 220, 110), (40, 160, 60), y / 16))
        c.poly([(6, 4.5), (11.5, 8), (6, 11.5)], WHITE)
    elif kind == 'manual':     # 168: started on demand
        c.circle(8, 8, 7, (180, 110, 0))
        c.circle(8, 8, 6, lambda x, y: mix((255, 220, 110), (240, 160, 20), y / 16))
        c.rect(7, 4, 9, 9, WHITE)
        c.rect(7, 7, 12, 9, WHITE)
    elif kind == 'other':      # 164: disabled, boot or system start
        c.circle(8, 8, 7, (150, 30, 30))
        c.circle(8, 8, 6, lambda x, y: mix((250, 120, 110), (200, 40, 40), y / 16))
        c.rect(4, 7, 12, 9, WHITE)
    elif kind == 'group':      # 166: groups and categories of the trees
        c.rrect(1, 3, 7, 6, 1, (200, 140, 20))
        c.rrect(1, 4, 15, 14, 1.2, (200, 140, 20))
        c.rrect(2, 5, 14, 13, 0.8, lambda x, y: mix((255, 232, 140), (246, 190, 60), y / 16))
    elif kind == 'root':       # 176: the two roots, and every selected tree item
        c.rrect(1, 2, 15, 12, 1.2, (40, 60, 100))
        c.rrect(2, 3, 14, 11, 0.6, lambda x, y: mix((140, 200, 255), (40, 110, 210), y / 12))
        c.rect(6, 12, 10, 14, (90, 100, 120))
        c.rect(4, 14, 12, 15, (60, 70, 90))
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bitmaps = {
        129: frame(),
        130: push_button((120, 180, 240), (190, 226, 255), BORDER),
        131: push_button((252, 254, 255), (188, 222, 252), (60, 110, 190)),
        132: push_button((255, 250, 232), (255, 214, 130), (214, 140, 30)),
        133: push_button((252, 254, 255), (188, 222, 252), BORDER, glow=(120, 190, 255)),
        184: header(False),
        186: header(True),
    }
    for base, glyph in ((134, 'close'), (137, 'about'), (140, 'minimize')):
        for i, state in enumerate(('normal', 'hover', 'pressed')):
            bitmaps[base + i] = title_button(glyph, state)
    bitmaps[145] = strip_button(45, 20, 'normal')
    bitmaps[147] = strip_button(45, 20, 'hover')
    bitmaps[148] = strip_button(45, 20, 'pressed')
    bitmaps[170] = strip_button(20, 20, 'pressed')
    bitmaps[171] = strip_button(20, 20, 'normal')
    bitmaps[172] = strip_button(20, 20, 'hover')
    for ids, glyph in (((157, 158, 159), 'start'), ((154, 155, 156), 'pause'), ((160, 161, 153), 'stop')):
        for i, state in zip(ids, ('normal', 'hover', 'disabled')):
            bitmaps[i] = command_icon(glyph, state)
    bitmaps[178] = command_icon('export', 'normal')
    bitmaps[179] = command_icon('export', 'hover')
    bitmaps[181] = command_icon('import', 'normal')
    bitmaps[182] = command_icon('import', 'hover')
    for n, c in bitmaps.items():
        c.bmp(os.path.join(out, '%d.bmp' % n))
    write_icon(os.path.join(out, '128.ico'), [app_icon(16), app_icon(32)])
    for n, kind in ((164, 'other'), (165, 'auto'), (166, 'group'), (168, 'manual'), (176, 'root')):
        write_icon(os.path.join(out, '%d.ico' % n), [status_icon(kind)])


if __name__ == '__main__':
    main()
