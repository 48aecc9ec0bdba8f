#!/bin/bash
# Pictures for picture_decoders.js, made here rather than kept (by
# tests/support/hostile_files.py): an SVG compressed to 256 KB that
# inflates to 256 MB, an SVG of 16 MB holding 4 million elements, an SVG of
# 118 KB filling its 4096x4096 area 2,000 times, an SVG whose one picture
# is the JPEG of scans beside it, an SVG naming 100000x100000, a progressive
# JPEG of 100 KB in 10,000 scans, a progressive JPEG of three full-size
# components naming 8192x8192 (128 bytes), a run-length TGA naming
# 30000x30000; and a plain SVG of one blue rectangle, as it is and
# compressed; and where the work folder is.
set -eu
make=$(cd "$(dirname "$0")" && pwd)/../support/hostile_files.py
python3 "$make" svgz-bomb bomb.svgz --size 256
python3 "$make" svg-elements elements.svg
python3 "$make" svg-fills fills.svg
python3 "$make" jpeg-scans scans.jpg
python3 "$make" svg-outside outside.svg --href "$WORK/scans.jpg"
python3 "$make" wide-svg wide.svg
python3 "$make" jpeg-deep deep.jpg
python3 "$make" wide-tga wide.tga
printf '%s' '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="180"><rect width="320" height="180" fill="#0000ff"/></svg>' >plain.svg
gzip -c plain.svg >plain.svgz
printf '%s' "$WORK" >work-folder.txt
