#!/bin/bash
# For under_load.js: a free port for the program's HTTP server, a CPU hog of
# one busy thread per core (stress-ng at the normal priority, as other work
# on the machine) from the end of the set-up for at most 60 s, and the /api
# judge of api_poller.sh writing WORK/api-times.txt. Port in
# WORK/test-peers.json.
#   under_load.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in hog poller; do
        [ -f "$dir/$name.pid" ] && kill -KILL -- "-$(cat "$dir/$name.pid")" 2>/dev/null
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
command -v stress-ng >/dev/null || { echo "no stress-ng (scripts/debian-test-packages.txt)" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
port=$(free_port)
# The runner limits OpenMP to one thread, which nproc reads as one core.
cores=$(env -u OMP_THREAD_LIMIT -u OMP_NUM_THREADS nproc)
echo "{\"http\": {\"port\": $port}, \"cores\": $cores}" >"$work/test-peers.json"
# The hog stays in the runner's session, as the program: the kernel shares
# the processor between sessions first (autogroups), so a hog in a session
# of its own took half the machine from the program whatever its threads'
# priorities, and beside other sessions' work more. A process group of its
# own (job control in the subshell) lets "stop" end it and its workers.
(
    set -m
    bash -c "while [ ! -e '$work/load-start' ]; do sleep 0.1; done
        exec stress-ng --cpu $cores --cpu-method loop --timeout 60s --quiet" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/hog.pid"
)
start_api_poller "$port" "$work/api-times.txt"
echo "HTTP port $port, a CPU hog on $cores cores"
