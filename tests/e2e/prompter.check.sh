#!/bin/bash
# After prompter.js: last.kavr holds the position the scroll ended at, with
# posRev one past the one before the final run, in a saved show; the browser
# view's screenshot shows the script lines (tesseract), the markup line as
# text, and the view with ?mirror=hv is the plain one turned by 180° (ffmpeg).
set -u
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
# The mirrored view against the plain one turned by 180 degrees, and
# against the plain one as it is (which must differ far more).
mean_difference() {
    ${FFMPEG:-ffmpeg} -v error -i $screens/view-hv.png -i $screens/view.png -filter_complex \
        "$1blend=all_mode=difference,format=gray,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
        -f null - 2>&1 | grep -o 'YAVG=[0-9.]*' | head -1 | cut -d= -f2
}
diff=$(mean_difference '[1:v]hflip,vflip[turned];[0:v][turned]')
same=$(mean_difference '[0:v][1:v]')
echo "mean difference: mirrored vs turned $diff, mirrored vs plain $same"
[ -n "$diff" ] && [ -n "$same" ] || { echo "ffmpeg measured nothing"; exit 1; }
awk -v d="$diff" -v s="$same" 'BEGIN { exit !(d < 1.5 && s > 4 * d + 1) }' ||
    { echo "the mirrored view is not the plain one turned by 180 degrees"; exit 1; }
echo "prompter files ok"
