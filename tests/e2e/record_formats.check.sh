#!/bin/bash
# The MP4 and MOV files of record_formats.js, stopped cleanly, are regular
# files (they grow as fragments while recording): their top-level boxes
# hold one sample table (moov), before the media data in the MP4 files
# ("+faststart"), and no fragment (moof, mfra); their duration is the 2 s
# recorded.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
failures=0
for file in rec/mp4.mp4 rec/hevc.mp4 rec/x264.mp4 rec/prores.mov; do
    boxes=$(python3 - "$file" <<'PY'
import struct, sys
names = []
with open(sys.argv[1], "rb") as f:
    while True:
        head = f.read(8)
        if len(head) < 8:
            break
        size, name = struct.unpack(">I4s", head)
        if size == 1:
            size = struct.unpack(">Q", f.read(8))[0] - 8
        names.append(name.decode("latin-1"))
        if size < 8:
            break
        f.seek(size - 8, 1)
print(" ".join(names))
PY
)
    case " $boxes " in
        *" moof "* | *" mfra "*) echo "$file: fragments: $boxes" >&2; failures=$((failures + 1)) ;;
        *" moov "*" mdat "*) ;;
        *" moov "*) [[ $file == *.mov ]] || { echo "$file: the sample table is not first: $boxes" >&2; failures=$((failures + 1)); } ;;
        *) echo "$file: no sample table: $boxes" >&2; failures=$((failures + 1)) ;;
    esac
    duration=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$file")
    awk -v d="$duration" 'BEGIN { exit !(d >= 1.7 && d <= 2.6) }' ||
        { echo "$file: lasts $duration s, not about 2 s" >&2; failures=$((failures + 1)); }
    echo "$file: $boxes, $duration s"
done
ls -A rec | grep -q '\.tmp-[A-Za-z0-9]\{6\}$' && { echo "a rewrite copy was left behind: $(ls rec)" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
