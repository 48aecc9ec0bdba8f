#!/bin/bash
# Both shared-encoder recordings are whole streams; the vertical file is the
# show's green middle from edge to edge (a squeezed or uncut picture would
# show the blue sides).
set -u
. "$(dirname "$0")/stream_checks.sh"
status=0
for file in peers/rtmp/one.flv peers/rtmp/two.flv; do
    stream_codecs "$file" h264 aac 30000/1001 || status=1
    stream_timeline "$file" 0.2 || status=1
done
stream_codecs vertical.ts h264 aac || status=1
# A second in: the script had 30 frames of it before it went on to stop it.
for x in 8 540 1070; do
    stream_pixel vertical.ts 1 "$x" 960 0 255 0 40 || status=1
done
exit $status
