#!/bin/bash
# The recordings nginx made of each connection: H.264 and AAC at 29.97
# frames/s, each opening on a keyframe near 0 with dts going forward, red;
# and the stream key nowhere in the program's output or log.
set -u
. "$(dirname "$0")/stream_checks.sh"
status=0
mapfile -t files < <(ls -1 peers/rtmp/*.flv 2>/dev/null | sort)
if [ "${#files[@]}" -lt 2 ]; then
    echo "expected a recording before the kill and one after the restart, found: ${files[*]:-none}"
    exit 1
fi
for file in "${files[0]}" "${files[1]}"; do
    stream_codecs "$file" h264 aac 30000/1001 || status=1
    stream_timeline "$file" 0.2 || status=1
    stream_pixel "$file" 1 320 180 255 0 0 24 || status=1
done
no_secret kvnkey7391secret output.txt errors.txt data/logs/kavren.log || status=1
cat peers/events
exit $status
