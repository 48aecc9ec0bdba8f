#!/bin/bash
# After pptx_text.js: the dark ink of the autofit box on the saved table
# slide lies within the box (its text is 40 points, scaled to fit), judged
# on ffmpeg's grey pixels of a region well beyond the box.
set -u
work=${WORK:?}
read -r x y w h < <(/usr/bin/python3 -c 'import json,sys; print(*json.load(open(sys.argv[1]))["autofit"])' \
    "$work/decks/expected.json")
m=120  # the margin around the box that is searched for ink
"${FFMPEG:-ffmpeg}" -v error -y -i "$work/text3.png" -vf "crop=$((w + 2 * m)):$((h + 2 * m)):$((x - m)):$((y - m))" \
    -f rawvideo -pix_fmt gray "$work/autofit.gray" || { echo "ffmpeg could not read text3.png"; exit 1; }
/usr/bin/python3 - "$work/autofit.gray" $((w + 2 * m)) $((h + 2 * m)) $m <<'PY'
import sys
data, width, height, m = open(sys.argv[1], "rb").read(), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
dark = [(i % width, i // width) for i, v in enumerate(data) if v < 100]
if not dark:
    sys.exit("no ink near the autofit box")
xs, ys = [p[0] for p in dark], [p[1] for p in dark]
box = (min(xs), min(ys), max(xs), max(ys))
inside = box[0] >= m and box[1] >= m and box[2] < width - m and box[3] < height - m
if not inside:
    sys.exit("ink %s reaches beyond the box %s" % (box, (m, m, width - m - 1, height - m - 1)))
PY
