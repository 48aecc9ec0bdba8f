#!/bin/bash
# Judges decklink_status.js from outside: tesseract reads the device
# table's last three headers and columns in the page's grab (the longest
# cells elided, whole in their tool tips); it reads the
# latency in the page's output line at Lowest and at Normal (digits and
# "ms" only, so that a 5 read as S does not matter), which is a measured
# figure above 0 and grows by at least two of Normal's frames of 40 ms;
# ffmpeg finds the External Output window's running output in its
# health's colour alone.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "decklink_status: $*" >&2; failures=$((failures + 1)); }
# crop <png> <rect file> <out>: the rectangle, three times as large.
crop() {
    read -r x y w h <"$2"
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "crop=$w:$h:$x:$y,scale=iw*3:ih*3:flags=lanczos" "$3"
}

crop page.png table-rect.txt table.png
text=$(tesseract table.png - --psm 6 2>/dev/null)
echo "table: $text"
for want in "Temperature" "Reference" "x4 Gen 2" "locked"; do
    grep -qF "$want" <<<"$text" || fail "tesseract does not read '$want' in the table"
done
grep -qE "PC[IlL1|]e" <<<"$text" || fail "tesseract does not read 'PCIe' in the table"
grep -qE "45 ?[°º*o]C" <<<"$text" || fail "tesseract does not read '45 °C' in the table"

# The figure before "ms render→card" in the page's output line, read with
# digits, the point and "ms" as the only letters.
latency() {
    crop "$1.png" "$1-line.txt" "$1-line.png"
    tesseract "$1-line.png" - --psm 6 -c tessedit_char_whitelist="0123456789. ms" 2>/dev/null | tr '\n' ' ' |
        grep -oE '[0-9]+\.[0-9] ?ms' | tail -n 1 | grep -oE '^[0-9]+\.[0-9]'
}
lowest=$(latency lowest)
normal=$(latency normal)
echo "status line: ${lowest:-?} ms at Lowest, ${normal:-?} ms at Normal"
if [ -z "$lowest" ] || [ -z "$normal" ]; then
    fail "no latency read in the status line"
else
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > 0 else 1)' "$lowest" ||
        fail "the status reads $lowest ms at Lowest: nothing measured"
    python3 -c 'import sys; sys.exit(0 if float(sys.argv[2]) >= float(sys.argv[1]) + 80 else 1)' "$lowest" "$normal" ||
        fail "the status reads $normal ms at Normal against $lowest ms at Lowest"
fi

# Pixels of the External Output window near a colour.
count() {
    "$FFMPEG" -nostdin -v error -i external.png -f rawvideo -pix_fmt rgb24 - |
        python3 -c '
import sys
data, (r, g, b) = sys.stdin.buffer.read(), map(lambda v: int(v, 0), sys.argv[1:4])
print(sum(1 for i in range(0, len(data), 3)
          if abs(data[i] - r) <= 30 and abs(data[i + 1] - g) <= 30 and abs(data[i + 2] - b) <= 30))' "$1" "$2" "$3"
}
# The running output's line in the colour of its health as the window gave
# it around the grab (green, or amber or red on a loaded machine), and no
# other health's colour.
green=$(count 0x39 0xC4 0x6A)
amber=$(count 0xE0 0xA0 0x30)
red=$(count 0xFF 0x52 0x52)
colour=$(cat external-colour.txt 2>/dev/null)
echo "External Output ($colour): $green green pixels, $amber amber, $red red"
case $colour in
'#39C46A') ((green >= 100 && amber == 0 && red == 0)) || fail "a healthy output is not green alone" ;;
'#E0A030') ((amber >= 100 && green == 0 && red == 0)) || fail "an output in trouble is not amber alone" ;;
'#FF5252') ((red >= 100 && green == 0 && amber == 0)) || fail "an output in deep trouble is not red alone" ;;
*) fail "no colour read with the grab" ;;
esac
[ "$failures" = 0 ]
