#!/usr/bin/env python3
"""Converts a binary PPM (as the game captures frames) to a PNG.

  ppm_to_png.py IN.ppm OUT.png
"""
import struct
import sys
import zlib


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    # The pixels follow the single whitespace byte after the maximum value;
    # a first pixel byte that reads as whitespace belongs to the pixels.
    header = data.split(maxsplit=3)
    if len(header) < 4 or header[0] != b"P6" or header[3][:3] != b"255" or len(header[3]) < 4:
        print("not a binary 8-bit PPM", file=sys.stderr)
        return 1
    width, height = int(header[1]), int(header[2])
    pixels = header[3][4: 4 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        print("short PPM", file=sys.stderr)
        return 1
    stride = 3 * width
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(argv[2], "wb") as f:
        f.write(png)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
