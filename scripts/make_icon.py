#!/usr/bin/env python3
"""Draws the editor's 64 x 64 application icon (editor/app/vantrel.png).

The picture matches editor/app/vantrel.svg: a page with an offset column, a
column of hex cells with a red cursor cell, and a text column. Only the
standard library is used (the PNG is written by hand with zlib).
"""
import os
import struct
import zlib

W = H = 64
WHITE, BLUE, DARK, RED, BLACK, CELLBLUE = (255, 255, 255), (31, 58, 147), (20, 20, 20), (255, 0, 0), (0, 0, 0), (0, 0, 255)
img = [[None] * W for _ in range(H)]  # None: transparent


def rect(x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            img[y][x] = c


# 3 x 5 pixel digits for the cells.
DIGITS = {
    '0': "111101101101111", '4': "101101111001001", 'A': "010101111101101",
    '7': "111001010010010", 'F': "111100110100100", 'E': "111100110100111",
    '5': "111100111001111", '1': "010110010010111", 'C': "111100100100111",
    'B': "110101110101110", '6': "111100111101111", '8': "111101111101111",
}


def text(x, y, s, c):
    for ch in s:
        bits = DIGITS[ch]
        for i, b in enumerate(bits):
            if b == '1':
                rect(x + i % 3, y + i // 3, x + i % 3 + 1, y + i // 3 + 1, c)
        x += 4


rect(6, 4, 58, 60, BLUE)          # page border
rect(9, 7, 55, 57, WHITE)         # page
rect(20, 8, 21, 56, BLUE)         # separators
rect(44, 8, 45, 56, BLUE)
rows = [("4A", "7F"), ("00", "E5"), ("1C", "B0"), ("FF", "06")]
for i, (a, b) in enumerate(rows):
    y = 12 + i * 11
    rect(11, y + 1, 18, y + 4, BLUE)     # offset
    rect(47, y + 1, 53, y + 4, BLUE)     # text
    text(24, y, a, BLACK)
    if i == 1:
        rect(32, y - 2, 42, y + 7, RED)  # the cursor cell
        text(33, y, b, WHITE)
    else:
        text(33, y, b, CELLBLUE)


def png(path):
    raw = b""
    for row in img:
        raw += b"\x00" + b"".join(bytes(c) + b"\xff" if c else b"\x00\x00\x00\x00" for c in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, "..", "editor", "app", "vantrel.png"))
