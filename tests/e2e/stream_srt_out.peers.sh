#!/bin/bash
# The SRT receivers of stream_srt_out.js, with the passphrase "kavren-secret-1":
# srt-live-transmit listening on a free port (each connection written to
# peers/listener-<n>.ts) and srt-live-transmit calling the program's SRT
# listener on another (peers/caller-<n>.ts), both again after each
# connection ends. Ports in WORK/test-peers.json.
#   stream_srt_out.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
secret=kavren-secret-1

if [ "${1:-}" = stop ]; then
    for file in "$dir"/listener.pid "$dir"/caller.pid; do
        [ -f "$file" ] && kill -TERM -- "-$(cat "$file")" 2>/dev/null
        rm -f "$file"
    done
    exit 0
fi

. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
listen_port=$(free_port)
call_port=$(free_port)
while [ "$call_port" = "$listen_port" ]; do call_port=$(free_port); done

setsid bash -c "n=0; while :; do n=\$((n + 1));
    srt-live-transmit -q 'srt://127.0.0.1:$listen_port?mode=listener&passphrase=$secret&pbkeylen=16' file://con \
        >'$dir/listener-'\$n.ts 2>>'$dir/listener.err'; sleep 0.2; done" </dev/null >/dev/null 2>&1 &
echo $! >"$dir/listener.pid"
setsid bash -c "n=0; while :; do n=\$((n + 1));
    srt-live-transmit -q 'srt://127.0.0.1:$call_port?mode=caller&passphrase=$secret' file://con \
        >'$dir/caller-'\$n.ts 2>>'$dir/caller.err'; [ -s '$dir/caller-'\$n.ts ] || rm -f '$dir/caller-'\$n.ts; sleep 0.3; done" \
    </dev/null >/dev/null 2>&1 &
echo $! >"$dir/caller.pid"
for i in $(seq 50); do
    ss -Hluln "sport = :$listen_port" | grep -q . && break
    sleep 0.1
done
echo "{\"listen\": {\"port\": $listen_port}, \"call\": {\"port\": $call_port}}" >"$work/test-peers.json"
echo "SRT receiver on $listen_port, SRT caller to $call_port"
