#!/usr/bin/python3
"""Every kind of picture rendered by a real SVG renderer (rsvg-convert) and its pixels read back.

Usage: check_plots.py INSOL_GRID INSOL_PLOT INSOL.IN TYPICAL_RUN_INSOL_OUT
"""
import os
import re
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 800, 500
CURVE = (0x00, 0x72, 0xB2)   # the first series' colour
ZERO = (0x44, 0x01, 0x54)    # the colour scale's zero end (viridis)


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour = body[8], body[9]
            assert depth == 8 and colour in (2, 6) and body[12] == 0, "unexpected PNG kind"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + a) & 255
            elif filter_type == 2:
                line[i] = (line[i] + b) & 255
            elif filter_type == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filter_type == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(colour, target, tolerance=40):
    return all(abs(c - t) <= tolerance for c, t in zip(colour, target))


def count_near(rows, target, x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if near(rows[y][x], target))


def render(folder, name):
    svg, png = os.path.join(folder, name + ".svg"), os.path.join(folder, name + ".png")
    subprocess.run(["rsvg-convert", "-w", str(WIDTH), svg, "-o", png], check=True)
    width, height, rows = read_png(png)
    assert (width, height) == (WIDTH, HEIGHT), (name, width, height)
    colours = {pixel for row in rows[::7] for pixel in row[::7]}
    assert len(colours) > 5, f"{name} looks blank"
    with open(svg, encoding="utf-8") as f:
        texts = re.findall(r">([^<]*)</text>", f.read())
    return rows, texts


def main():
    grid, plotter, coefficients, typical = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as folder:
        def run(*arguments):
            subprocess.run([grid, "--coefficients", coefficients, *arguments], cwd=folder, check=True)

        run("--epochs", "-1000:0", "--latitudes", "65", "--longitudes", "90", "--plot", "curve.svg")
        rows, texts = render(folder, "curve")
        for label in ("-1000", "-800", "-600", "-400", "-200", "0", "Daily insolation (W/m\u00b2)"):
            assert label in texts, (label, texts)
        assert any("65\u00b0N" in t and "90\u00b0" in t for t in texts), texts
        assert count_near(rows, CURVE, 90, 770, 50, 430) > 500, "the curve is not drawn"

        run("--epochs", "-200:0", "--latitudes", "65,0", "--longitudes", "90,270", "--plot", "lines.svg")
        rows, texts = render(folder, "lines")
        assert {"65\u00b0N, TLS 90\u00b0", "0\u00b0, TLS 270\u00b0"} <= set(texts), texts
        assert count_near(rows, (0xD5, 0x5E, 0x00), 90, 620, 50, 440) > 100, "second curve missing"

        run("--epochs", "0", "--latitudes", "-90:90:2", "--longitudes", "0:360:5", "--plot", "map.svg")
        rows, texts = render(folder, "map")
        assert "W/m\u00b2" in texts, texts
        # Polar night: the north pole around the December solstice (longitude 270), top right.
        assert count_near(rows, ZERO, 500, 600, 55, 80, ) > 200, "polar night is not at zero"
        # Polar day at the June solstice near the north pole is bright.
        assert count_near(rows, ZERO, 200, 260, 55, 80) == 0

        # The caloric summer over time, and a map of the calendar months: month names under their
        # cells, polar night at the zero end in the northern winter months.
        run("--epochs", "-300:0", "--latitudes", "65", "--quantity", "caloric", "--plot",
            "caloric.svg")
        rows, texts = render(folder, "caloric")
        assert "Caloric summer half-year at 65\u00b0N" in texts, texts
        assert "Energy of the caloric summer (GJ/m\u00b2)" in texts, texts
        assert any("365.25-day year" in t for t in texts), texts
        assert count_near(rows, CURVE, 90, 770, 50, 430) > 300, "the curve is not drawn"
        run("--epochs", "0", "--latitudes", "-90:90:2", "--quantity", "mean", "--months",
            "calendar", "--plot", "months.svg")
        rows, texts = render(folder, "months")
        names = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
        assert [t for t in texts if t in names] == names, texts
        assert "Monthly mean insolation at 0 kyr" in texts, texts
        assert count_near(rows, ZERO, 90, 130, 55, 80) > 200, "no polar night in January"
        assert count_near(rows, ZERO, 330, 420, 55, 80) == 0, "polar day in June"

        run("--epochs", "-500:0", "--elements", "--plot", "elements.svg")
        rows, texts = render(folder, "elements")
        for label in ("Eccentricity", "Obliquity (\u00b0)", "Precession parameter"):
            assert label in texts, (label, texts)
        for top, bottom in ((45, 160), (180, 300), (320, 440)):
            assert count_near(rows, CURVE, 100, 770, top, bottom) > 100, ("panel", top)

        subprocess.run([plotter, typical, "-o", os.path.join(folder, "run.svg")], check=True)
        rows, texts = render(folder, "run")
        assert any("latitude 45.0\u00b0, true longitude 90.0\u00b0" in t for t in texts), texts
        assert count_near(rows, CURVE, 90, 770, 50, 430) > 300

        with open(os.path.join(folder, "odd.out"), "w") as f:
            f.write("     -1.000         485.90\r\n      0.000      *********\r\n      1.000            NaN\r\n")
        subprocess.run([plotter, os.path.join(folder, "odd.out")], check=True)
        rows, texts = render(folder, "odd")
        assert any(t.startswith("2 result lines left out") for t in texts), texts

        refused = subprocess.run([plotter, coefficients, "-o", os.path.join(folder, "x.svg")],
                                 capture_output=True, text=True)
        assert refused.returncode == 1 and refused.stderr.count("\n") == 1, refused.stderr
        assert "not a results file of insol" in refused.stderr, refused.stderr
        assert not os.path.exists(os.path.join(folder, "x.svg"))
    print("every kind of picture rendered and checked")


if __name__ == "__main__":
    main()
