#!/bin/bash
# For record_under_load.js: two cores (the first two this runner may use),
# the program held to them once it runs, and a CPU hog of one busy thread on
# each of them (stress-ng at the normal priority, as other work there) from
# the end of the set-up for at most 150 s. The cores in WORK/test-peers.json.
#   record_under_load.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/two_cores.sh"
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in hog pin; do
        [ -f "$dir/$name.pid" ] && kill -KILL -- "-$(cat "$dir/$name.pid")" 2>/dev/null
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
command -v stress-ng >/dev/null || { echo "no stress-ng (scripts/debian-test-packages.txt)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "no taskset (util-linux)" >&2; exit 1; }
cores=$(two_cores)
echo "{\"cores\": \"$cores\"}" >"$work/test-peers.json"
setsid bash -c "while [ ! -e '$work/load-start' ]; do sleep 0.1; done
    exec taskset -c '$cores' stress-ng --cpu 2 --cpu-method loop --timeout 150s --quiet" </dev/null >/dev/null 2>&1 &
echo $! >"$dir/hog.pid"
hold_program_to "$cores" "$work" "$dir/pin.pid"
echo "the program and a CPU hog on cores $cores"
