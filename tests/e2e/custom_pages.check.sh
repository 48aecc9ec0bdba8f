#!/bin/bash
# Judges custom_pages.js's grab of the control panel with ffmpeg: the pad's
# marker (#0087FF) sits where its value [0.25, 0.75] puts it, and not at the
# mirrored place.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
read -r _ _ x y <<<"$(grep -m1 '^\[log\] marker ' output.txt)"
[ -n "${x:-}" ] || { echo "custom_pages: no marker line" >&2; exit 1; }
patch() {
    "$FFMPEG" -nostdin -v error -i panel.png -vf "crop=3:3:$(($1 - 1)):$(($2 - 1)),scale=1:1" -f rawvideo -pix_fmt rgb24 - | od -An -tu1
}
blue() { read -r r g b <<<"$1"; [ "$r" -le 40 ] && [ "$g" -ge 100 ] && [ "$g" -le 170 ] && [ "$b" -ge 220 ]; }
at=$(patch "$x" "$y")
blue "$at" || { echo "custom_pages: the marker at $x,$y is '$at'" >&2; exit 1; }
mirrored=$(patch "$x" "$((y - 57))")
blue "$mirrored" && { echo "custom_pages: the marker shows at $x,$((y - 57)) too: '$mirrored'" >&2; exit 1; }
# The card menu lists the three custom items, in this order.
lines=$(tesseract menu.png - 2>/dev/null)
order=$(printf '%s\n' "$lines" | grep -n -E "Custom Controls|Reload Script|Custom Settings" | cut -d: -f2- | tr '\n' '|')
case "$order" in
*"Custom Controls"*"|"*"Reload Script"*"|"*"Custom Settings"*) ;;
*) echo "custom_pages: the card menu reads '$order'" >&2; printf '%s\n' "$lines" >&2; exit 1 ;;
esac
exit 0
