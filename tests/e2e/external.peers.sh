#!/bin/bash
# The receiver of external.js: ffmpeg reading the External 2 feed from
# udp://127.0.0.1:5001 into got.ts; it waits for the feed (again after a
# read that got nothing) and ends 3 s after the feed stops.
#   external.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
FFMPEG=${FFMPEG:-ffmpeg}
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM -- "-$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
rm -f "$work/got.ts" "$work/part.ts"
setsid bash -c "cd '$work'; while :; do rm -f part.ts
    '$FFMPEG' -nostdin -v error -y -i 'udp://127.0.0.1:5001?timeout=3000000&fifo_size=100000&overrun_nonfatal=1' \
        -map 0 -c copy -f mpegts part.ts 2>>peer.err
    if [ -s part.ts ]; then mv part.ts got.ts; break; fi
    sleep 0.2; done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peer.pid"
echo "ffmpeg reads udp://127.0.0.1:5001"
