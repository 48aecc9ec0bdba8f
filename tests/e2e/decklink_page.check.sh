#!/bin/bash
# Judges decklink_page.js from outside: tesseract reads the device table of
# the page's grab (enlarged), with the temperature, the PCIe link and the
# reference; settings.json holds the latency (jq); the tile's grabs show the
# green GENLOCK segment, then the orange one.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "decklink_page: $*" >&2; failures=$((failures + 1)); }

read -r x y w h <table-rect.txt
"$FFMPEG" -nostdin -v error -y -i page.png -vf "crop=$w:$h:$x:$y,scale=iw*3:ih*3:flags=lanczos" table.png
text=$(tesseract table.png - --psm 6 2>/dev/null)
echo "tesseract: $text"
for want in "Temperature" "Reference" "x4 Gen 2" "locked 1080p25" "Mini Recorder"; do
    grep -qF "$want" <<<"$text" || fail "tesseract does not read '$want' in the table"
done
grep -qE "PC[IlL1|]e" <<<"$text" || fail "tesseract does not read 'PCIe' in the table"
grep -qE "45 ?[°º*o]C" <<<"$text" || fail "tesseract does not read '45 °C' in the table"

latency=$(jq -r '.ext.decklink.latency' data/settings.json)
[ "$latency" = Normal ] || fail "settings.json holds the latency '$latency'"

# count <png> <rect file> <r> <g> <b>: pixels of the tile within 40 of that colour.
count() {
    read -r x y w h <"$2"
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=$w:$h:$x:$y" -f rawvideo -pix_fmt rgb24 - |
        python3 -c '
import sys
data, (r, g, b) = sys.stdin.buffer.read(), map(lambda v: int(v, 0), sys.argv[1:4])
print(sum(1 for i in range(0, len(data), 3)
          if abs(data[i] - r) <= 40 and abs(data[i + 1] - g) <= 40 and abs(data[i + 2] - b) <= 40))' "$3" "$4" "$5"
}
green=$(count locked.png tile-locked.txt 0x39 0xC4 0x6A)
orange=$(count not-used.png tile-not-used.txt 0xE0 0xA0 0x30)
echo "tile: $green green pixels while locked, $orange orange ones while not used"
((green >= 20)) || fail "the GENLOCK segment is not green ($green pixels)"
((orange >= 20)) || fail "the not-used segment is not orange ($orange pixels)"
[ "$failures" = 0 ]
