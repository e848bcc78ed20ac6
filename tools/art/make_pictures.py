#!/usr/bin/env python3
"""Draws the suite's own small pictures: the logo, the shell bitmaps, the
spin-button arrows and the program icon. Run from the repository top; the
outputs are committed, so the build itself needs no Python."""
import os
import struct

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
NAVY = (0, 0, 128)
BLUE = (0, 64, 192)
RED = (200, 0, 0)
DARK = (64, 64, 64)
GREEN = (0, 128, 0)
YELLOW = (255, 220, 0)

# 3x5 capitals and digits for the few letters the pictures carry.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
    'C': ["011", "100", "100", "100", "011"], 'F': ["111", "100", "110", "100", "100"],
    'G': ["011", "100", "101", "101", "011"], 'M': ["101", "111", "111", "101", "101"],
    'O': ["010", "101", "101", "101", "010"], 'R': ["110", "101", "110", "101", "101"],
    'S': ["011", "100", "010", "001", "110"], 'T': ["111", "010", "010", "010", "010"],
    'W': ["101", "101", "111", "111", "101"], 'Z': ["111", "001", "010", "100", "111"],
    'a': ["000", "011", "101", "101", "011"], 'g': ["011", "101", "011", "001", "110"],
    'm': ["000", "110", "111", "101", "101"], 'o': ["000", "010", "101", "101", "010"],
    'r': ["000", "011", "100", "100", "100"], '1': ["010", "110", "010", "010", "111"],
}


class Picture:
    def __init__(self, w, h, bg=GREY):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT.get(ch)
            if glyph:
                for gy, row in enumerate(glyph):
                    for gx, bit in enumerate(row):
                        if bit == '1':
                            self.rect(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                                      y + gy * scale + scale - 1, c)
            x += 4 * scale

    def bmp24(self):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        head = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return head + info + data

    def bmp1(self):
        """One bit per pixel: black stays 0, everything else is 1 (white)."""
        row = ((self.w + 31) // 32) * 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            bits = bytearray(row)
            for x in range(self.w):
                if self.px[y][x] != BLACK:
                    bits[x // 8] |= 0x80 >> (x % 8)
            data += bits
        palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
        off = 14 + 40 + len(palette)
        head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 1, 0, len(data), 2835, 2835, 2, 2)
        return head + info + palette + data

    def ico_image(self, transparent):
        row = self.w * 3
        pad = (row + 3) & ~3
        xor = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for p in self.px[y]:
                r, g, b = p
                line += bytes((b, g, r))
            xor += line + bytes(pad - row)
        mrow = ((self.w + 31) // 32) * 4
        mask = bytearray()
        for y in range(self.h - 1, -1, -1):
            bits = bytearray(mrow)
            for x in range(self.w):
                if self.px[y][x] == transparent:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
        return info + xor + mask


def save(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def tag(p, x0, y0, x1, y1, body, hole_bg):
    """A luggage-tag outline: a box with a clipped left end and a hole."""
    h = y1 - y0
    cut = h // 3
    for y in range(y0, y1 + 1):
        d = min(y - y0, y1 - y, cut)
        for x in range(x0 + cut - d, x1 + 1):
            p.set(x, y, body)
    p.disc(x0 + cut + max(2, h // 8), (y0 + y1) // 2, max(1, h // 10), hole_bg)


def logo():
    p = Picture(245, 128)
    tag(p, 14, 20, 230, 107, NAVY, GREY)
    # A barcode on the tag.
    x = 70
    for wdt in (2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 2, 3, 1):
        p.rect(x, 32, x + wdt - 1, 70, WHITE)
        x += wdt + 2
    p.text(70, 80, "Tagmaro", YELLOW, 3)
    p.rect(70, 99, 215, 101, RED)
    return p


def mark(kind):
    p = Picture(16, 16)
    p.frame(2, 2, 13, 13, DARK)
    p.rect(3, 3, 12, 12, WHITE if kind != 'disable' else GREY)
    if kind == 'check':
        p.line(4, 8, 7, 11, GREEN)
        p.line(4, 7, 7, 10, GREEN)
        p.line(7, 11, 12, 4, GREEN)
        p.line(7, 10, 12, 3, GREEN)
    if kind == 'disable':
        p.line(4, 4, 11, 11, DARK)
        p.line(11, 4, 4, 11, DARK)
    return p


def align(kind):
    p = Picture(16, 16)
    bars = {'left': [(2, 3, 11, 5), (2, 8, 7, 10)], 'right': [(4, 3, 13, 5), (8, 8, 13, 10)],
            'top': [(3, 2, 5, 11), (8, 2, 10, 7)], 'bottom': [(3, 4, 5, 13), (8, 8, 10, 13)],
            'hcenter': [(3, 3, 12, 5), (5, 9, 10, 11)], 'vcenter': [(3, 3, 5, 12), (9, 5, 11, 10)]}[kind]
    for b in bars:
        p.rect(*b, BLUE)
    guide = {'left': (1, 1, 1, 14), 'right': (14, 1, 14, 14), 'top': (1, 1, 14, 1), 'bottom': (1, 14, 14, 14),
             'hcenter': (7, 1, 7, 14), 'vcenter': (1, 7, 14, 7)}[kind]
    p.line(*guide, BLACK)
    return p


def glyph(letters, colour, prefix):
    p = Picture(16, 16)
    frame = {'': DARK, 'm': BLUE, 'b': RED}[prefix]
    p.frame(0, 0, 15, 15, frame)
    p.text(2 if len(letters) == 3 else 4, 6, letters, colour)
    if prefix == 'm':
        p.rect(1, 13, 14, 14, BLUE)
    if prefix == 'b':
        p.rect(1, 1, 14, 2, RED)
    return p


def dock():
    p = Picture(16, 16)
    p.frame(1, 1, 14, 14, DARK)
    p.rect(2, 2, 13, 4, NAVY)
    p.rect(4, 7, 11, 12, BLUE)
    return p


def earth():
    p = Picture(16, 16)
    p.disc(8, 8, 7, BLUE)
    for (x0, y0, x1, y1) in ((4, 4, 7, 6), (9, 8, 12, 11), (5, 10, 6, 12)):
        p.rect(x0, y0, x1, y1, GREEN)
    p.line(1, 8, 15, 8, (128, 192, 255))
    return p


def arrow(up, disabled):
    p = Picture(14, 12, WHITE)
    p.frame(0, 0, 13, 11, BLACK)
    for i in range(5):
        y = 3 + i if up else 8 - i
        if disabled and i % 2:
            continue
        for x in range(6 - i, 8 + i):
            if disabled and x % 2:
                continue
            p.set(x, y, BLACK)
    return p


def icon(size):
    p = Picture(size, size, (255, 0, 255))
    tag(p, 0, size // 5, size - 1, size - 1 - size // 5, NAVY, (255, 0, 255))
    step = max(1, size // 16)
    x = size // 2 - 2 * step
    for wdt in (1, 2, 1, 1, 2):
        p.rect(x, size // 3, x + wdt * step - 1, size - 1 - size // 3, WHITE)
        x += (wdt + 1) * step
    return p


def write_icon(path):
    images = [icon(32).ico_image((255, 0, 255)), icon(16).ico_image((255, 0, 255))]
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, img in zip((32, 16), images):
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(img), offset)
        offset += len(img)
    save(path, head + entries + b''.join(images))


def button(name):
    """The floating toolbars' 20 x 20 button pictures on the button face."""
    p = Picture(20, 20)
    if name in ('n_text', 'n_atext'):
        p.text(4, 7, "T", BLACK, 2) if name == 'n_text' else p.text(2, 8, "T1", BLACK)
    elif name == 'n_mtext':
        for y in (5, 9, 13):
            p.rect(3, y, 16, y, BLACK)
    elif name in ('n_bar', 'n_abar'):
        x = 3
        for wdt in (1, 2, 1, 1, 3, 1, 2):
            p.rect(x, 4, x + wdt - 1, 15, BLACK)
            x += wdt + 1
        if name == 'n_abar':
            p.text(14, 1, "1", RED)
    elif name == 'n_graph':
        p.frame(2, 3, 17, 16, DARK)
        p.disc(7, 8, 2, YELLOW)
        p.line(3, 15, 9, 9, GREEN)
        p.line(9, 9, 16, 15, GREEN)
    elif name == 'n_rect':
        p.frame(3, 5, 16, 14, BLACK)
    elif name == 'n_line':
        p.line(3, 16, 16, 3, BLACK)
    elif name == 'n_ellips':
        p.disc(10, 10, 6, BLACK)
        p.disc(10, 10, 5, GREY)
    elif name == 'n_rotate':
        p.line(4, 10, 10, 4, BLUE)
        p.line(10, 4, 16, 10, BLUE)
        p.rect(14, 9, 16, 11, BLUE)
    elif name in ('n_print', 'n_print2'):
        p.rect(3, 8, 16, 14, DARK)
        p.rect(6, 3, 13, 8, WHITE)
        p.rect(6, 13, 13, 17, WHITE)
        if name == 'n_print2':
            p.text(8, 13, "1", RED)
    elif name == 'n_actsiz':
        p.text(4, 7, "1:1", BLACK)
    elif name == 'n_allab':
        p.frame(2, 4, 17, 15, BLACK)
        p.rect(4, 6, 15, 13, WHITE)
    elif name == 'n_zoom':
        p.disc(8, 8, 5, BLACK)
        p.disc(8, 8, 4, WHITE)
        p.line(12, 12, 17, 17, BLACK)
    elif name == 'n_cross':
        p.line(10, 2, 10, 17, RED)
        p.line(2, 10, 17, 10, RED)
    elif name == 'n_ruler':
        p.rect(2, 7, 17, 12, YELLOW)
        for x in range(3, 17, 3):
            p.rect(x, 7, x, 9, BLACK)
    elif name == 'n_fstat':
        p.rect(2, 13, 17, 16, NAVY)
        p.rect(4, 14, 9, 15, WHITE)
    elif name == 'n_fbord':
        p.frame(3, 3, 16, 16, BLUE)
        p.text(6, 8, "A", BLACK)
    elif name == 'n_grid':
        for v in (4, 9, 14):
            p.line(v, 2, v, 17, DARK)
            p.line(2, v, 17, v, DARK)
    elif name in ('n_page', 'n_2page'):
        p.frame(3, 2, 12, 16, BLACK)
        p.rect(4, 3, 11, 15, WHITE)
        if name == 'n_2page':
            p.frame(7, 4, 16, 18, BLACK)
            p.rect(8, 5, 15, 17, WHITE)
    return p


BUTTONS = ('n_text', 'n_mtext', 'n_bar', 'n_graph', 'n_atext', 'n_abar', 'n_rect', 'n_line', 'n_ellips', 'n_rotate',
           'n_print', 'n_print2', 'n_actsiz', 'n_allab', 'n_zoom', 'n_cross', 'n_ruler', 'n_fstat', 'n_fbord',
           'n_grid', 'n_page', 'n_2page')


def main():
    save('logo/res/logo.bmp', logo().bmp24())
    out = 'designer/app/res/bitmaps/'
    for k in ('check', 'uncheck', 'disable'):
        save(out + k + '.bmp', mark(k).bmp24())
    for k in ('left', 'top', 'right', 'bottom', 'hcenter', 'vcenter'):
        save(out + k + '.bmp', align(k).bmp24())
    save(out + 'dock.bmp', dock().bmp24())
    letters = {'prnfont': ('F', BLACK), 'ttfont': ('T', BLUE), 'style': ('B', BLACK), 'size': ('A', RED),
               'bartype': ('1', BLACK), 'ratio': ('1:', BLACK), 'width': ('W', BLACK)}
    for name, (text, colour) in letters.items():
        for prefix in ('', 'm', 'b'):
            save(out + prefix + name + '.bmp', glyph(text, colour, prefix).bmp24())
    save(out + 'earthlanguage.bmp', earth().bmp24())
    for name, up, dis in (('bmpup', True, False), ('bmpdown', False, False), ('dbmpup', True, True),
                          ('dbmpdown', False, True)):
        save(out + name + '.bmp', arrow(up, dis).bmp1())
    for name in BUTTONS:
        save(out + name + '.bmp', button(name).bmp24())
    write_icon('designer/app/res/tagdesk.ico')


if __name__ == '__main__':
    main()
