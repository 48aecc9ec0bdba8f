#!/bin/bash
# For hostile_files.js: a free port for the program's HTTP server, the
# judge that asks its /api every 100 ms from the first answer to the end
# (WORK/api-times.txt, with the program's own time once the script has
# written WORK/program-pid.txt: api_poller.sh), and a poster: once the script writes
# WORK/post-macros, 100,000 empty macros go to /automation/macros and the
# answer (status, seconds, body) lands in WORK/macros-answer.txt.
#   hostile_files.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in poller poster; do
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
start_api_poller "$port" "$work/api-times.txt" "$work/program-pid.txt"
(
    while [ ! -e "$work/post-macros" ]; do sleep 0.1; done
    curl -s -m 10 -o "$work/macros-body.txt" -w '%{http_code} %{time_total} ' \
        -H 'Content-Type: application/json' -H 'Expect:' --data-binary @"$work/macros.json" \
        "http://127.0.0.1:$port/automation/macros" >"$work/macros-answer.tmp"
    cat "$work/macros-body.txt" >>"$work/macros-answer.tmp"
    mv "$work/macros-answer.tmp" "$work/macros-answer.txt"
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/poster.pid"
echo "HTTP port $port"
