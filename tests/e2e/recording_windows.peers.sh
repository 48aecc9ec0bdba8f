#!/bin/bash
# The judge of recording_windows.js's External 4 feed: ffprobe reading
# udp://127.0.0.1:5003 while the program sends, again until it sees the
# streams, into probe.json.
#   recording_windows.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
FFPROBE=${FFPROBE:-ffprobe}
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM -- "-$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
rm -f "$work/probe.json"
setsid bash -c "cd '$work'; while :; do
    '$FFPROBE' -v error -show_streams -show_format -of json \
        'udp://127.0.0.1:5003?timeout=3000000&fifo_size=100000&overrun_nonfatal=1' >part.json 2>>peer.err
    if grep -q codec_name part.json; then mv part.json probe.json; break; fi
    sleep 0.2; done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peer.pid"
echo "ffprobe reads udp://127.0.0.1:5003"
