#!/bin/bash
# For stream_stall.js: two RTSP servers that never deliver a stream
# (rtsp_stall.py): one silent, one whose description says 2 GB and comes
# 1 KB a second. Their ports in WORK/test-peers.json.
#   stream_stall.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for mode in silent sdp; do
        [ -f "$dir/$mode.pid" ] && kill -KILL "$(cat "$dir/$mode.pid")" 2>/dev/null
        rm -f "$dir/$mode.pid"
    done
    exit 0
fi
for mode in silent sdp; do
    python3 "$(dirname "${BASH_SOURCE[0]}")/rtsp_stall.py" "$dir/$mode.port" "$mode" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/$mode.pid"
done
for mode in silent sdp; do
    for _ in $(seq 1 100); do [ -s "$dir/$mode.port" ] && break; sleep 0.05; done
    [ -s "$dir/$mode.port" ] || { echo "no $mode RTSP server" >&2; exit 1; }
done
echo "{\"silent\": $(cat "$dir/silent.port"), \"sdp\": $(cat "$dir/sdp.port")}" >"$work/test-peers.json"
echo "RTSP servers on $(cat "$dir/silent.port") and $(cat "$dir/sdp.port")"
