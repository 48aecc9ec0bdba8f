#!/bin/bash
# Judges multicorder_timeline.js's editing timelines from outside the program
# (FFMPEG, FFPROBE and WORK from the runner): both documents are valid
# against subset document types, the FCPXML spine cut with ffmpeg out of the
# angle files shows red then blue, each cut lies within a frame of the
# programme switch the outputs logged, and the lengths are the files' own.
set -eu
data=$(cd "$(dirname "$0")/../outputs/data" && pwd)
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "multicorder_timeline: $*" >&2; failures=$((failures + 1)); }

fcpxml=(mc/*" Multicam.fcpxml")
premiere=(mc/*" Multicam (Premiere).xml")
[ -f "${fcpxml[0]}" ] && [ -f "${premiere[0]}" ] || { echo "multicorder_timeline: no timelines in mc: $(ls mc)" >&2; exit 1; }
xmllint --noout --dtdvalid "$data/fcpxml-subset.dtd" "${fcpxml[0]}" || fail "the FCPXML is not valid"
xmllint --noout --dtdvalid "$data/xmeml-subset.dtd" "${premiere[0]}" || fail "the Premiere XML is not valid"

# The spine as "<angle file>|<start>|<frames>" lines, and each angle file
# with the length the timeline gives it.
python3 - "${fcpxml[0]}" > spine.txt 3> lengths.txt <<'PY'
import os, sys, urllib.parse, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
fmt = root.find("resources/format")
num, den = (int(v) for v in fmt.get("frameDuration")[:-1].split("/"))
def frames(t, den):
    if t == "0s":
        return 0
    n, d = (int(v) for v in t[:-1].split("/"))
    assert d == den and n % num == 0, t
    return n // num
assets = {a.get("id"): urllib.parse.unquote(urllib.parse.urlparse(a.find("media-rep").get("src")).path)
          for a in root.iter("asset")}
angles = {m.get("angleID"): assets[m.find("asset-clip").get("ref")] for m in root.iter("mc-angle")}
lengths = os.fdopen(3, "w")
for a in root.iter("asset"):
    if a.get("hasVideo") == "1":
        print(assets[a.get("id")] + "|" + str(frames(a.get("duration"), den)), file=lengths)
for clip in root.find("library/event/project/sequence/spine"):
    angle = [s.get("angleID") for s in clip.findall("mc-source") if s.get("srcEnable") in ("video", "all")][0]
    print("%s|%d|%d" % (angles[angle], frames(clip.get("start"), den), frames(clip.get("duration"), den)))
PY

# The recorded files are as long as the timeline says.
while IFS='|' read -r file length; do
    counted=$("$FFPROBE" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$file")
    [ "$counted" = "$length" ] || fail "$file: $counted frames, the timeline says $length"
done < lengths.txt

cuts=$(wc -l < spine.txt)
[ "$cuts" = 2 ] || fail "$cuts cuts in the spine: $(tr '\n' ';' < spine.txt)"

# Cut and join the angles as the spine says; the middle of each cut is judged.
inputs=() filters="" joined="" n=0
while IFS='|' read -r file start frames; do
    inputs+=(-i "$file")
    filters+="[$n:v:0]trim=start_frame=$start:end_frame=$((start + frames)),setpts=PTS-STARTPTS[c$n];"
    joined+="[c$n]"
    n=$((n + 1))
done < spine.txt
"$FFMPEG" -nostdin -v error "${inputs[@]}" -filter_complex "${filters}${joined}concat=n=$n:v=1:a=0[out]" -map "[out]" \
    -c:v ffv1 -y edit.mkv || fail "ffmpeg could not cut the edit"
colour_at() {
    "$FFMPEG" -nostdin -v error -i edit.mkv -vf "select=eq(n\\,$1),crop=2:2:iw/2-1:ih/2-1,scale=1:1:flags=neighbor" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 | awk '
        function near(v, w) { return v >= w - 40 && v <= w + 40 }
        { print near($1, 255) && near($2, 0) && near($3, 0) ? "red" : near($1, 0) && near($2, 0) && near($3, 255) ? "blue" : "other" }'
}
position=0 seen="" total=0
while IFS='|' read -r file start frames; do
    seen+="$(colour_at $((position + frames / 2))) "
    position=$((position + frames))
    total=$((total + frames))
done < spine.txt
[ "$seen" = "red blue " ] || fail "the edit shows '$seen', want 'red blue '"
edited=$("$FFPROBE" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 edit.mkv)
[ "$edited" = "$total" ] || fail "the joined edit has $edited frames, the spine $total"

# The cut to blue lies within one frame of the switch the outputs logged (25 fps: 40 ms a frame).
switch_ms=$(grep -o '\[outputs\] MultiCorder programme switch at [0-9]* ms' output.txt | tail -1 | grep -o '[0-9]* ms' | cut -d' ' -f1)
[ -n "$switch_ms" ] || fail "no programme switch in the outputs log"
second_start=$(sed -n 2p spine.txt | cut -d'|' -f2)
if [ -n "$switch_ms" ] && [ -n "$second_start" ]; then
    gap=$((second_start * 40 - switch_ms))
    [ "${gap#-}" -le 40 ] || fail "the cut at frame $second_start is ${gap} ms from the switch at $switch_ms ms"
fi
[ "$failures" = 0 ]
