#!/bin/bash
# The program quit while importing the long clip: the Clips recording's
# index records lie back to back inside its data, which ends with the last
# indexed packet, and every packet is a whole picture (ffprobe counts one
# per record).
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
read -r _ data index < <(grep -o 'replay-clips [^ ]* [^ ]*' output.txt | tail -n 1)
[ -n "${index:-}" ] || { echo "replay_import: no replay-clips line" >&2; exit 1; }
facts=$(python3 - "$data" "$index" <<'PY'
import os, struct, sys
data, index = sys.argv[1], sys.argv[2]
raw = open(index, "rb").read()
records = [struct.unpack_from("<dqII", raw, i) for i in range(0, len(raw) - len(raw) % 24, 24)]
end = 0
gaps = 0
for t, offset, length, reserved in records:
    gaps += offset != end
    end = offset + length
print(len(records), gaps, len(raw) % 24, os.path.getsize(data), end)
PY
)
read -r records gaps torn size end <<<"$facts"
echo "Clips: $records records, data $size bytes, last packet ends at $end"
failures=0
[ "$gaps" = 0 ] || { echo "replay_import: $gaps records not back to back" >&2; failures=1; }
[ "$torn" = 0 ] || { echo "replay_import: a torn index record" >&2; failures=1; }
[ "$size" = "$end" ] || { echo "replay_import: the data ($size bytes) does not end at the last packet ($end)" >&2; failures=1; }
counted=$("$FFPROBE" -v error -f mjpeg -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$data")
[ "$counted" = "$records" ] || { echo "replay_import: ffprobe counts $counted pictures for $records records" >&2; failures=1; }
[ "$failures" = 0 ] && echo "replay import ok"
exit $failures
