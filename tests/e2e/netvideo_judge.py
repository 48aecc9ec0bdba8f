#!/usr/bin/env python3
"""Compares a picture the program made with the reference it should show,
both decoded by ffmpeg at one size: at every point of a grid whose reference
neighbourhood is of one colour (bar middles, away from the edges that
scaling, chroma subsampling and a JPEG's 16-pixel blocks blur), each channel
must be within the tolerance.

    netvideo_judge.py REFERENCE PICTURE WIDTHxHEIGHT [TOLERANCE] [REGION]

REGION "x,y,w,h" (in the compared size) limits the grid to a rectangle.
Prints the points that differ; exits 1 when one does or too few were found.
"""
import os
import subprocess
import sys

ffmpeg = os.environ.get("FFMPEG", "ffmpeg")


def decode(path, width, height, raw_format=None):
    args = [ffmpeg, "-nostdin", "-v", "error"]
    if raw_format:
        args += raw_format
    args += ["-i", path, "-frames:v", "1", "-vf", f"scale={width}:{height}:flags=bilinear",
             "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    data = subprocess.run(args, check=True, capture_output=True).stdout
    if len(data) != width * height * 3:
        sys.exit(f"{path}: decoded {len(data)} bytes, not {width}x{height}")
    return data


def main():
    reference, picture, size = sys.argv[1:4]
    tolerance = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    width, height = (int(v) for v in size.split("x"))
    region = [int(v) for v in sys.argv[5].split(",")] if len(sys.argv) > 5 else [0, 0, width, height]
    want = decode(reference, width, height)
    got = decode(picture, width, height)

    def at(data, x, y):
        i = 3 * (y * width + x)
        return data[i:i + 3]

    def uniform(x, y, r=16):
        centre = at(want, x, y)
        for dx in (-r, -r // 2, 0, r // 2, r):
            for dy in (-r, -r // 2, 0, r // 2, r):
                other = at(want, x + dx, y + dy)
                if max(abs(a - b) for a, b in zip(centre, other)) > 2:
                    return False
        return True

    rx, ry, rw, rh = region
    checked, bad = 0, []
    for gy in range(1, 16):
        for gx in range(1, 32):
            x, y = rx + gx * rw // 32, ry + gy * rh // 16
            if x < 17 or y < 17 or x >= width - 17 or y >= height - 17 or not uniform(x, y):
                continue
            checked += 1
            w, g = at(want, x, y), at(got, x, y)
            if max(abs(a - b) for a, b in zip(w, g)) > tolerance:
                bad.append(f"({x},{y}) want #{w.hex()} got #{g.hex()}")
    for line in bad[:20]:
        print(f"{os.path.basename(picture)}: {line}")
    if checked < 40:
        print(f"{os.path.basename(picture)}: only {checked} uniform points to compare")
        return 1
    print(f"{os.path.basename(picture)}: {checked - len(bad)} of {checked} points within {tolerance}")
    return 1 if bad else 0


sys.exit(main())
