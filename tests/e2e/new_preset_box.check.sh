# The captured New Preset box reads, through OCR, as its whole hint and the
# format choice: nothing is cut off at its top or bottom.
set -u
"$FFMPEG" -nostdin -v error -y -i new-preset.png -vf "scale=iw*3:ih*3:flags=lanczos,negate,format=gray" big.png ||
    { echo "new_preset_box.check: no picture" >&2; exit 1; }
text=$(tesseract big.png - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
echo "read: $text"
for words in "Creates a new blank Preset" "changes the output video format" "Keep the current format"; do
    grep -qF "$words" <<<"$text" || { echo "new_preset_box.check: \"$words\" is not readable in the box" >&2; exit 1; }
done
