#!/usr/bin/env python3
"""Draws the programs' icons and toolbar bitmaps as pixel art and writes .ico / .bmp files.

Run from the project root: python3 tools/make-art.py. The outputs are committed under resources/.
"""
import struct
import sys


class Canvas:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]  # None = transparent

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive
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
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not None:
                    self.set(ox + x, oy + y, other.px[y][x])

    def scaled(self, f):
        c = Canvas(self.w * f, self.h * f)
        for y in range(self.h):
            for x in range(self.w):
                c.rect(x * f, y * f, x * f + f - 1, y * f + f - 1, self.px[y][x])
        return c


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (192, 192, 192)
DARK = (128, 128, 128)
NAVY = (0, 0, 128)
BLUE = (0, 0, 255)
SKY = (64, 160, 255)
RED = (224, 0, 0)
GREEN = (0, 160, 0)
YELLOW = (255, 220, 0)
PURPLE = (128, 0, 160)
BROWN = (160, 96, 32)
TEAL = (0, 128, 128)


def monitor(c, x, y, screen=SKY):
    """A 10 x 9 monitor with its stand; top-left at (x, y)."""
    c.rect(x, y, x + 9, y + 6, DARK)
    c.frame(x, y, x + 9, y + 6, BLACK)
    c.rect(x + 1, y + 1, x + 8, y + 5, screen)
    c.rect(x + 4, y + 7, x + 5, y + 7, DARK)
    c.rect(x + 2, y + 8, x + 7, y + 8, BLACK)


def small_pc(c, x, y, screen=SKY):
    """A 7 x 7 PC."""
    c.rect(x, y, x + 6, y + 4, DARK)
    c.frame(x, y, x + 6, y + 4, BLACK)
    c.rect(x + 1, y + 1, x + 5, y + 3, screen)
    c.rect(x + 3, y + 5, x + 3, y + 5, DARK)
    c.rect(x + 1, y + 6, x + 5, y + 6, BLACK)


def cross(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, RED)
    c.line(x0 + 1, y0, x1 + 1, y1, RED)
    c.line(x1, y0, x0, y1, RED)
    c.line(x1 + 1, y0, x0 + 1, y1, RED)


# --- icons ------------------------------------------------------------------------------------

def nerix_icon(size):
    c = Canvas(16, 16)
    monitor(c, 3, 1)
    c.line(4, 3, 7, 5, WHITE)
    c.rect(0, 12, 15, 12, NAVY)
    c.rect(7, 10, 8, 11, NAVY)
    for x in (1, 14):
        c.rect(x - 1, 13, x + 1, 15, GREEN)
    return c if size == 16 else c.scaled(size // 16)


def pallit_icon(size):
    c = Canvas(16, 16)
    monitor(c, 3, 3)
    c.rect(5, 5, 9, 7, NAVY)
    c.rect(6, 6, 10, 8, WHITE)
    c.frame(6, 6, 10, 8, NAVY)
    return c if size == 16 else c.scaled(size // 16)


def list_icon(size):
    c = Canvas(16, 16)
    small_pc(c, 0, 0)
    small_pc(c, 8, 0, GREEN)
    small_pc(c, 0, 8, GREEN)
    small_pc(c, 8, 8)
    return c if size == 16 else c.scaled(size // 16)


def list_about_icon(size):
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, NAVY)
    c.rect(1, 1, 14, 3, NAVY)
    for i, y in enumerate((5, 8, 11)):
        small = (GREEN, SKY, RED)[i]
        c.rect(3, y, 4, y + 1, small)
        c.rect(6, y, 12, y + 1, DARK)
    return c if size == 16 else c.scaled(size // 16)


def write_ico(path, images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for img in images:
        w, h = img.w, img.h
        header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                p = img.px[y][x]
                pixels += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
        stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(w):
                if img.px[y][x] is None:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        blob = header + pixels + mask
        entries.append(struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for e in entries:
            f.write(e)
        for b in blobs:
            f.write(b)


def write_bmp(path, img, background=GREY):
    """24-bit bitmap; transparent pixels become the button face colour."""
    w, h = img.w, img.h
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            p = img.px[y][x] or background
            row += bytes((p[2], p[1], p[0]))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54))
        f.write(header)
        f.write(data)


def strip(images):
    c = Canvas(16 * len(images), 15)
    for i, img in enumerate(images):
        c.blit(img, 16 * i, 0)
    return c


def main():
    write_ico('resources/integrated/Nerix.ico', [nerix_icon(32), nerix_icon(16)])
    write_ico('resources/integrated/Pallit.ico', [pallit_icon(32), pallit_icon(16)])
    write_ico('resources/listtool/About.ico', [list_about_icon(32), list_about_icon(16)])
    write_ico('resources/listtool/NerixList.ico', [list_icon(32), list_icon(16)])
    for name, fn in TOOLBARS.items():
        write_bmp(name, strip(fn()))


# Toolbar strips are added by the programs' own drawing functions below.
TOOLBARS = {}


# --- toolbar images, 16 x 15 -------------------------------------------------------------------

def img():
    return Canvas(16, 15)


def page():
    c = img()
    c.rect(3, 1, 12, 13, WHITE)
    c.frame(3, 1, 12, 13, BLACK)
    c.rect(10, 1, 12, 3, None)
    c.line(9, 1, 12, 4, BLACK)
    c.line(9, 1, 9, 4, BLACK)
    c.line(9, 4, 12, 4, BLACK)
    return c


def open_folder():
    c = img()
    c.rect(1, 3, 6, 4, YELLOW)
    c.frame(1, 3, 6, 4, BLACK)
    c.rect(1, 5, 11, 12, YELLOW)
    c.frame(1, 5, 11, 12, BLACK)
    for i in range(6):
        c.line(3 + i, 12 - i, 14, 12 - i, (200, 160, 0)) if False else None
    c.rect(4, 8, 14, 12, (240, 200, 40))
    c.line(4, 8, 14, 8, BLACK)
    c.line(14, 8, 11, 12, BLACK)
    c.line(4, 8, 1, 12, BLACK)
    c.line(1, 12, 11, 12, BLACK)
    c.line(10, 1, 13, 1, BLACK)
    c.line(13, 1, 13, 4, BLACK)
    c.line(12, 3, 14, 3, BLACK)
    return c


def diskette(x=2, y=1):
    c = img()
    c.rect(x, y, x + 11, y + 12, NAVY)
    c.rect(x + 2, y, x + 9, y + 5, WHITE)
    c.rect(x + 3, y + 8, x + 8, y + 12, GREY)
    c.rect(x + 6, y + 9, x + 7, y + 11, NAVY)
    c.frame(x, y, x + 11, y + 12, BLACK)
    return c


def pc_with(mark):
    c = img()
    monitor(c, 0, 3)
    if mark == 'connect':
        c.rect(10, 7, 13, 8, GREEN)
        c.line(12, 5, 15, 8, GREEN)
        c.line(12, 10, 15, 7, GREEN)
        c.line(11, 5, 14, 8, GREEN)
        c.line(11, 10, 14, 7, GREEN)
    else:
        cross(c, 10, 3, 14, 7)
    return c


def info():
    c = img()
    for y in range(15):
        for x in range(16):
            if (x - 7.5) ** 2 + (y - 7) ** 2 <= 42:
                c.set(x, y, BLUE)
    c.rect(7, 3, 8, 4, WHITE)
    c.rect(7, 6, 8, 11, WHITE)
    c.rect(6, 6, 6, 6, WHITE)
    c.rect(6, 11, 9, 11, WHITE)
    return c


def power():
    c = img()
    for y in range(15):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 8) ** 2
            if 20 <= d <= 36 and not (y < 6 and 5 <= x <= 10):
                c.set(x, y, BLUE)
    c.rect(7, 1, 8, 8, BLUE)
    return c


def question(color=BLUE):
    c = img()
    pts = ['.####.', '##..##', '....##', '...##.', '..##..', '..##..', '......', '..##..']
    for j, row in enumerate(pts):
        for i, ch in enumerate(row):
            if ch == '#':
                c.set(5 + i, 3 + j, color)
    return c


def about():
    c = img()
    c.rect(1, 1, 14, 10, WHITE)
    c.frame(1, 1, 14, 10, BLACK)
    c.line(4, 11, 4, 13, BLACK)
    c.line(4, 13, 7, 10, BLACK)
    q = question(NAVY)
    for y in range(15):
        for x in range(16):
            if q.px[y][x] and y <= 10:
                c.set(x, y - 1, NAVY)
    return c


def context_help():
    c = img()
    arrow = ['#', '##', '#.#', '#..#', '#...#', '#....#', '#..###', '#.#', '##']
    for j, row in enumerate(arrow):
        for i, ch in enumerate(row):
            if ch == '#':
                c.set(1 + i, 1 + j, BLACK)
            elif ch == '.':
                c.set(1 + i, 1 + j, WHITE)
    q = question(BLUE)
    c.blit(q, 4, 2)
    return c


def nerix_toolbar():
    return [page(), open_folder(), diskette(), pc_with('connect'), pc_with('disconnect'), info(), power(), about(),
            context_help()]


TOOLBARS['resources/integrated/Toolbar.bmp'] = nerix_toolbar


# --- the list tool's toolbar ---------------------------------------------------------------------

def pc_on_line():
    """A PC standing on a network line."""
    c = img()
    monitor(c, 3, 0)
    c.line(7, 9, 8, 9, DARK)
    c.line(7, 10, 8, 10, NAVY)
    c.rect(0, 11, 15, 12, NAVY)
    for x in (1, 14):
        c.rect(x - 1, 13, x + 1, 14, GREEN)
    return c


def pc_network():
    """Three PCs joined by one network line."""
    c = img()
    small_pc(c, 0, 0)
    small_pc(c, 9, 0, GREEN)
    small_pc(c, 4, 8)
    c.line(3, 7, 3, 11, NAVY)
    c.line(12, 7, 12, 11, NAVY)
    c.line(0, 11, 3, 11, NAVY)
    c.line(12, 11, 15, 11, NAVY)
    return c


def crossed(c):
    """A red cross over the whole image."""
    cross(c, 3, 2, 12, 12)
    return c


def tick(c, x, y, colour=RED):
    """A tick 7 wide and 5 high, two pixels thick; top-left at (x, y)."""
    for dx, dy in ((0, 2), (1, 3), (2, 4), (3, 3), (4, 2), (5, 1), (6, 0)):
        c.set(x + dx, y + dy, colour)
        c.set(x + dx, y + dy + 1, colour)


def red_tick():
    c = img()
    for dx, dy in ((0, 5), (1, 6), (2, 7), (3, 8), (4, 9), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4), (10, 3),
                   (11, 2), (12, 1)):
        for t in range(3):
            c.set(1 + dx, 1 + dy + t, RED)
    return c


def red_ticks():
    c = img()
    tick(c, 1, 0)
    tick(c, 8, 4)
    tick(c, 2, 8)
    return c


def window():
    """An application window: title bar with buttons, client area with text lines."""
    c = img()
    c.rect(0, 1, 15, 13, WHITE)
    c.frame(0, 1, 15, 13, BLACK)
    c.rect(1, 2, 14, 4, NAVY)
    c.rect(12, 3, 13, 3, WHITE)
    c.rect(9, 3, 10, 3, WHITE)
    for y in (7, 9, 11):
        c.rect(3, y, 11, y, DARK)
    return c


def clipboard():
    """A clipboard holding a list."""
    c = img()
    c.rect(2, 1, 13, 14, BROWN)
    c.frame(2, 1, 13, 14, BLACK)
    c.rect(4, 3, 11, 13, WHITE)
    c.rect(5, 0, 10, 2, DARK)
    c.frame(5, 0, 10, 2, BLACK)
    for y in (5, 8, 11):
        c.rect(5, y, 5, y, BLUE)
        c.rect(7, y, 10, y, BLACK)
    return c


def diskettes():
    """Three diskettes fanned out."""
    c = img()
    for i, (x, y) in enumerate(((0, 0), (3, 2), (6, 4))):
        c.rect(x, y, x + 9, y + 10, NAVY)
        c.frame(x, y, x + 9, y + 10, BLACK)
        c.rect(x + 2, y + 1, x + 7, y + 4, WHITE)
        if i == 2:
            c.rect(x + 2, y + 7, x + 7, y + 10, GREY)
            c.rect(x + 5, y + 8, x + 6, y + 9, NAVY)
            c.frame(x, y, x + 9, y + 10, BLACK)
    return c


def scroll_cursor():
    """An arrow cursor with lines scrolling up beside it."""
    c = img()
    for y in (1, 4, 7, 10, 13):
        c.rect(9, y, 15, y, NAVY)
    c.rect(12, 0, 12, 0, NAVY)
    c.line(11, 1, 13, 1, NAVY)
    arrow = ['#', '##', '#.#', '#..#', '#...#', '#....#', '#.....#', '#..####', '#.#', '##', '#']
    for j, row in enumerate(arrow):
        for i, ch in enumerate(row):
            c.set(1 + i, 2 + j, BLACK if ch == '#' else WHITE)
    return c


def big_monitor():
    """A monitor whose screen fills the image: full screen."""
    c = img()
    c.rect(0, 0, 15, 11, DARK)
    c.frame(0, 0, 15, 11, BLACK)
    c.rect(1, 1, 14, 10, SKY)
    for x, y in ((2, 2), (13, 2), (2, 9), (13, 9)):
        c.set(x, y, WHITE)
    c.line(2, 2, 4, 2, WHITE)
    c.line(2, 2, 2, 4, WHITE)
    c.line(11, 9, 13, 9, WHITE)
    c.line(13, 7, 13, 9, WHITE)
    c.rect(6, 12, 9, 12, DARK)
    c.rect(3, 13, 12, 14, BLACK)
    return c


def yellow_question():
    c = img()
    pts = ['..####..', '.######.', '###..###', '.....###', '....###.', '...###..', '...##...', '........',
           '...##...', '...##...']
    for j, row in enumerate(pts):
        for i, ch in enumerate(row):
            if ch == '#':
                c.set(4 + i, 2 + j, YELLOW)
                # a dark outline on the right and below keeps it readable on the button face
                for ox, oy in ((1, 0), (0, 1)):
                    nx, ny = 4 + i + ox, 2 + j + oy
                    if 0 <= nx < 16 and 0 <= ny < 15 and c.px[ny][nx] is None:
                        c.set(nx, ny, BROWN)
    for j, row in enumerate(pts):
        for i, ch in enumerate(row):
            if ch == '#':
                c.set(4 + i, 2 + j, YELLOW)
    return c


def purple_book():
    c = img()
    c.rect(3, 1, 13, 13, PURPLE)
    c.frame(3, 1, 13, 13, BLACK)
    c.rect(4, 12, 13, 13, WHITE)
    c.line(4, 12, 13, 12, DARK)
    c.line(5, 1, 5, 11, (80, 0, 110))
    c.rect(7, 4, 11, 5, YELLOW)
    return c


def list_toolbar():
    return [pc_on_line(), pc_network(), crossed(pc_on_line()), crossed(pc_network()), red_tick(), red_ticks(),
            window(), clipboard(), power(), open_folder(), diskette(), diskettes(), scroll_cursor(), big_monitor(),
            yellow_question(), purple_book()]


TOOLBARS['resources/listtool/Toolbar.bmp'] = list_toolbar

if __name__ == '__main__':
    sys.exit(main())
