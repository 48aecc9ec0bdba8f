#!/bin/bash
# The peers of a script whose program runs on the first two processors
# this runner may use ("// cores: 2"): a CPU hog of one busy thread on each
# of them (stress-ng at the normal priority, as other work there) from the
# end of the set-up (its WORK/load-start) for at most 200 s. The cores in
# WORK/test-peers.json, the hog's pid in WORK/peers/hog.pid.
#   busy_two_cores.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/two_cores.sh"
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/hog.pid" ] && kill -KILL -- "-$(cat "$dir/hog.pid")" 2>/dev/null
    [ -f "$dir/hog.pid" ] && kill -KILL "$(cat "$dir/hog.pid")" 2>/dev/null
    rm -f "$dir/hog.pid"
    exit 0
fi
command -v stress-ng >/dev/null || { echo "no stress-ng (scripts/debian-test-packages.txt)" >&2; exit 1; }
cores=$(two_cores)
echo "{\"cores\": \"$cores\"}" >"$work/test-peers.json"
setsid bash -c "while [ ! -e '$work/load-start' ]; do sleep 0.1; done
    exec taskset -c '$cores' stress-ng --cpu 2 --cpu-method loop --timeout 200s --quiet" </dev/null >/dev/null 2>&1 &
echo $! >"$dir/hog.pid"
echo "a CPU hog on cores $cores"
