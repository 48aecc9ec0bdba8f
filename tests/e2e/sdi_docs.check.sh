#!/bin/bash
# For sdi_docs.js: the badges that must be missing. Each logged line
#   sdi-none <png> <x>,<y>,<w>,<h> <#RRGGBB>[,<#RRGGBB>...]
# holds when no pixel of that rectangle is near one of the colours (12 per
# channel for the red badge, 20 for the grey one, 40 for white text). Each
# snapshot is decoded by FFmpeg once.
set -u
python3 - "$FFMPEG" output.txt <<'PY'
import struct, subprocess, sys

tolerance = {"E0141E": 12, "464C54": 20, "FFFFFF": 40}
pictures = {}

def picture(png):
    if png not in pictures:
        with open(png, "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])  # the IHDR chunk
        rgb = subprocess.run([sys.argv[1], "-nostdin", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24",
                              "-frames:v", "1", "-"], check=True, capture_output=True).stdout
        pictures[png] = (width, height, rgb)
    return pictures[png]

failed = False
for line in open(sys.argv[2], encoding="utf-8", errors="replace"):
    if not line.startswith("[log] sdi-none "):
        continue
    _, _, png, rect, colours = line.split()
    x, y, w, h = (int(v) for v in rect.split(","))
    try:
        width, height, rgb = picture(png)
    except (OSError, subprocess.CalledProcessError) as e:
        print("sdi-none: %s: %s" % (png, e))
        failed = True
        continue
    wants = [(c.lstrip("#").upper(), bytes.fromhex(c.lstrip("#"))) for c in colours.split(",")]
    found = None
    for row in range(max(y, 0), min(y + h, height)):
        start = (row * width + max(x, 0)) * 3
        pixels = rgb[start:(row * width + min(x + w, width)) * 3]
        for i in range(0, len(pixels) - 2, 3):
            for name, want in wants:
                t = tolerance.get(name, 12)
                if all(abs(pixels[i + k] - want[k]) <= t for k in range(3)):
                    found = found or "#%s at %d,%d" % (name, max(x, 0) + i // 3, row)
    if found:
        print("sdi-none: %s %s holds a badge colour (%s)" % (png, rect, found))
        failed = True
sys.exit(1 if failed else 0)
PY
