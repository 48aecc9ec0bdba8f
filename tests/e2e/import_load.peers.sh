#!/bin/bash
# For import_load.js: two cores (the first two this runner may use), the
# program held to them, a CPU hog of one busy thread on each from the
# script's WORK/load-start on (stress-ng at the normal priority, as other
# work there), the /api judge of api_poller.sh (WORK/api-times.txt, each
# answer's time and the program's own) and the caller of http_caller.sh
# (WORK/ask-<n>, WORK/answer-<n>). Port and cores in WORK/test-peers.json.
#   import_load.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/two_cores.sh"
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in hog pin poller caller; do
        [ -f "$dir/$name.pid" ] && kill -KILL -- "-$(cat "$dir/$name.pid")" 2>/dev/null
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
command -v stress-ng >/dev/null || { echo "no stress-ng (scripts/debian-test-packages.txt)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "no taskset (util-linux)" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
. "$(dirname "${BASH_SOURCE[0]}")/http_caller.sh"
port=$(free_port)
cores=$(two_cores)
echo "{\"http\": {\"port\": $port}, \"cores\": \"$cores\"}" >"$work/test-peers.json"
# The hog stays in the runner's session, as the program (under_load.peers.sh
# says why), in a process group of its own that "stop" ends.
(
    set -m
    bash -c "while [ ! -e '$work/load-start' ]; do sleep 0.1; done
        exec taskset -c '$cores' stress-ng --cpu 2 --cpu-method loop --timeout 150s --quiet" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/hog.pid"
)
hold_program_to "$cores" "$work" "$dir/pin.pid"
start_api_poller "$port" "$work/api-times.txt" "$work/program-pid.txt"
start_http_caller "$port"
echo "HTTP port $port; the program and a CPU hog on cores $cores"
