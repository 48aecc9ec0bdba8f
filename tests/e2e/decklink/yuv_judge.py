#!/usr/bin/env python3
"""Compares two pictures of the same signal in the card's own terms: both
decoded by ffmpeg to 8-bit Y'CbCr 4:4:4 (Rec.709, video range), every
sample at a grid point whose neighbourhood in the first picture is of one
colour must be within the tolerance.

    yuv_judge.py FIRST SECOND WIDTHxHEIGHT TOLERANCE
"""
import os
import subprocess
import sys

ffmpeg = os.environ.get("FFMPEG", "ffmpeg")


def decode(path, width, height):
    data = subprocess.run(
        [ffmpeg, "-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-vf",
         f"scale={width}:{height}:out_color_matrix=bt709:out_range=tv,format=yuv444p", "-f", "rawvideo", "-"],
        check=True, capture_output=True).stdout
    if len(data) != width * height * 3:
        sys.exit(f"{path}: decoded {len(data)} bytes, not {width}x{height}")
    return data


def main():
    first, second, size, tolerance = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    width, height = (int(v) for v in size.split("x"))
    a, b = decode(first, width, height), decode(second, width, height)
    plane = width * height

    def at(data, x, y):
        return [data[p * plane + y * width + x] for p in range(3)]

    def uniform(x, y, r=12):
        centre = at(a, x, y)
        return all(max(abs(u - v) for u, v in zip(centre, at(a, x + dx, y + dy))) <= 1
                   for dx in (-r, 0, r) for dy in (-r, 0, r))

    checked, worst = 0, 0
    for gy in range(1, 16):
        for gx in range(1, 32):
            x, y = gx * width // 32, gy * height // 16
            if not uniform(x, y):
                continue
            checked += 1
            worst = max(worst, max(abs(u - v) for u, v in zip(at(a, x, y), at(b, x, y))))
    print(f"{os.path.basename(second)}: {checked} points, largest Y'CbCr difference {worst}")
    return 0 if checked >= 100 and worst <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main())
