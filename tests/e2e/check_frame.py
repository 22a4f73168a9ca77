#!/usr/bin/env python3
"""Pixel checks on a frame the game captured (binary PPM).

  check_frame.py FRAME.ppm HOME_RGB AWAY_RGB [--pitch] [--no-kits] [--stadium]
                 [--figure X Y]

HOME_RGB and AWAY_RGB are the two shirt colours as RRGGBB. Each must cover at
least a few pixels of the frame (lit or shaded: a pixel counts when its
colour is a brightness-scaled copy of the shirt colour). With --pitch, a
green pitch must fill a large part of the frame; with --no-kits the shirt
counts are printed but not required. With --stadium (a frame from the
stadium camera on the main stand's gantry) the stand behind the far touch
line and the advertising boards in front of it must show in the upper third
of the frame, right of the score panel, and the stand must show a crowd (many
colours), not a flat band of seats. With --figure, a figure whose head the
game put at pixel (X, Y) must be drawn there: figure pixels (neither grass
nor line white) around that point, where a figure drawn at a third of his
height shows grass. Prints what it counted;
exits 1 when a check fails.
"""
import sys

# Pixels a kit must cover: 22 players at the broadcast camera's distance
# show a few hundred shirt pixels; a handful would be noise.
MIN_KIT_PIXELS = 40
# Share of the frame the pitch must cover from the broadcast camera.
MIN_PITCH_SHARE = 0.25
# The region the stadium checks look at: the upper third of the frame, right
# of the score panel; the far stand must cover a share of it and the boards'
# brand colours a band across it.
STADIUM_TOP_SHARE = 1 / 3
STADIUM_LEFT_SHARE = 0.47
MIN_STAND_SHARE = 0.05
MIN_BOARD_PIXELS = 1000
# Distinct colours among the stand's pixels: a crowd picture gives thousands,
# an unsampled texture (one edge texel repeated) a couple of hundred.
MIN_CROWD_COLOURS = 1000
# The window around a figure's head point (pixels to each side) and the
# figure pixels it must hold: a head and shoulders at the broadcast camera's
# distance fill a few dozen.
FIGURE_REACH = 6
MIN_FIGURE_PIXELS = 10


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        if pos >= len(data):
            raise ValueError("short PPM header")
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise ValueError("short PPM")
    return width, height, pixels


def shade_of(pixel, colour, tolerance=24):
    """Whether pixel is colour scaled by some brightness in 0.45..1.3."""
    lum = sum(colour)
    if lum == 0:
        return max(pixel) <= tolerance
    scale = sum(pixel) / lum
    if not 0.45 <= scale <= 1.3:
        return False
    return all(abs(p - c * scale) <= tolerance for p, c in zip(pixel, colour))


def is_pitch_green(pixel):
    r, g, b = pixel
    return g >= 60 and g > r + 20 and g > b + 20


def is_stand(pixel):
    """The stand's walls, seats and crowd: dim greys and blues, not grass."""
    r, g, b = pixel
    return not is_pitch_green(pixel) and max(r, g) < 140 and b < 190 and b - r < 100 and max(pixel) >= 40


def is_board(pixel):
    """A brand colour of the boards: strongly saturated, not grass."""
    return not is_pitch_green(pixel) and max(pixel) - min(pixel) >= 100


def stadium_counts(width, height, data):
    stand = board = area = 0
    stand_colours = set()
    for y in range(int(height * STADIUM_TOP_SHARE)):
        for x in range(int(width * STADIUM_LEFT_SHARE), width):
            i = 3 * (y * width + x)
            px = (data[i], data[i + 1], data[i + 2])
            area += 1
            if is_stand(px):
                stand += 1
                stand_colours.add(px)
            board += is_board(px)
    return stand / max(area, 1), board, len(stand_colours)


def is_line_white(pixel):
    return min(pixel) >= 200


def figure_pixels(width, height, data, x, y):
    n = 0
    for yy in range(max(0, y - FIGURE_REACH), min(height, y + FIGURE_REACH + 1)):
        for xx in range(max(0, x - FIGURE_REACH), min(width, x + FIGURE_REACH + 1)):
            i = 3 * (yy * width + xx)
            px = (data[i], data[i + 1], data[i + 2])
            n += not is_pitch_green(px) and not is_line_white(px)
    return n


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    width, height, data = read_ppm(argv[1])
    colours = [tuple(bytes.fromhex(argv[i])) for i in (2, 3)]
    want_pitch = "--pitch" in argv[4:]
    want_kits = "--no-kits" not in argv[4:]
    want_stadium = "--stadium" in argv[4:]
    figure = None
    if "--figure" in argv[4:]:
        at = argv.index("--figure")
        figure = (int(argv[at + 1]), int(argv[at + 2]))
    counts = [0, 0]
    green = 0
    total = width * height
    for i in range(0, len(data), 3):
        px = (data[i], data[i + 1], data[i + 2])
        for k in (0, 1):
            if shade_of(px, colours[k]):
                counts[k] += 1
        if is_pitch_green(px):
            green += 1
    ok = True
    for name, colour, n in (("home", argv[2], counts[0]), ("away", argv[3], counts[1])):
        print(f"{name} shirt {colour}: {n} pixels")
        if want_kits and n < MIN_KIT_PIXELS:
            ok = False
    share = green / total
    print(f"pitch green: {share:.1%} of the frame")
    if want_pitch and share < MIN_PITCH_SHARE:
        ok = False
    if want_stadium:
        stand, board, crowd = stadium_counts(width, height, data)
        print(f"stand: {stand:.1%} of the upper third, {crowd} colours; boards: {board} pixels")
        if stand < MIN_STAND_SHARE or board < MIN_BOARD_PIXELS or crowd < MIN_CROWD_COLOURS:
            ok = False
    if figure:
        n = figure_pixels(width, height, data, *figure)
        print(f"figure at {figure[0]} {figure[1]}: {n} pixels")
        if n < MIN_FIGURE_PIXELS:
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
