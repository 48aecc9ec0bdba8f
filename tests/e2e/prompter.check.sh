#!/bin/bash
# After prompter.js: last.kavr holds the position the scroll ended at, with
# posRev one past the one before the final run, in a saved show; the browser
# view's screenshot shows the script lines (tesseract), the markup line as
# text, and the view with ?mirror=hv is the plain one turned by 180° (ffmpeg).
set -u
. "$(dirname "$0")/picture_checks.sh"
mark=$(grep -o 'prompter mark posRev [0-9]*' output.txt | tail -1 | awk '{print $4}')
max=$(grep -o 'prompter end max [0-9]*' output.txt | tail -1 | awk '{print $4}')
[ -n "$mark" ] && [ -n "$max" ] || { echo "no mark or end line in the output"; exit 1; }
last=data/last.kavr
jq -e --argjson rev $((mark + 1)) --argjson max "$max" '
    .unsaved == false and
    ([.state.inputs[] | select(.type == "Teleprompter") | .source.params |
      select(.pos == $max and .posRev == $rev)] | length == 1)' "$last" >/dev/null ||
    { echo "last.kavr (want pos $max, posRev $((mark + 1))): unsaved $(jq .unsaved "$last"), \
$(jq -c '[.state.inputs[] | select(.type == "Teleprompter") | .source.params | {pos, posRev}]' "$last")"; exit 1; }
echo "last.kavr: pos $max, posRev $((mark + 1)), saved"

screens=browser/screens
${FFMPEG:-ffmpeg} -v error -y -i $screens/view.png -vf format=gray,negate read.png || exit 1
read=$(tesseract read.png stdout 2>/dev/null | tr '\n' ' ')
echo "tesseract read the view as: $read"
for want in 'first line to read' 'second line' 'onerror'; do
    grep -qi "$want" <<<"$read" || { echo "the view does not show \"$want\""; exit 1; }
done
# The mirrored view is the plain one turned by 180 degrees.
turned_by_180 $screens/view-hv.png $screens/view.png 1.5 || exit 1
echo "prompter files ok"
