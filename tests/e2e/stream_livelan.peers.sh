#!/bin/bash
# For stream_livelan.js: a free port for the program's HTTP server, and a
# judge that, once the script makes WORK/livelan-judge.png, plays the LiveLAN
# playlist from that server, at the path the script read off the program
# (WORK/livelan-path.txt), with ffmpeg for 6 s and writes its exit code, its
# errors and the playlist to WORK/livelan-result.txt. Port in
# WORK/test-peers.json.
#   stream_livelan.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/judge.pid" ] && kill -KILL "$(cat "$dir/judge.pid")" 2>/dev/null
    rm -f "$dir/judge.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
(
    while [ ! -e "$work/livelan-judge.png" ]; do sleep 0.1; done
    # The address the program shows (WORK/livelan-path.txt).
    url=http://127.0.0.1:$port$(cat "$work/livelan-path.txt" 2>/dev/null)
    playlist=$(curl -s "$url")
    ffmpeg -nostdin -v error -i "$url" -t 6 -f null - >"$dir/judge.out" 2>&1
    code=$?
    { echo "exit $code"; echo "errors $(wc -c <"$dir/judge.out")"; cat "$dir/judge.out"; echo "$playlist"; } \
        >"$work/livelan-result.tmp"
    mv "$work/livelan-result.tmp" "$work/livelan-result.txt"
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/judge.pid"
echo "HTTP port $port"
