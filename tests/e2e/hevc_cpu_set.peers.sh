#!/bin/bash
# For hevc_cpu_set.js, whose program runs on the first two processors this
# runner may use ("// cores: 2"): once the script writes WORK/idle, reads
# every thread's name and Cpus_allowed_list from /proc into WORK/idle.txt
# ("<name>|<list>" lines) and writes WORK/idle-read; once it writes
# WORK/takes-running, reads them ten times, 200 ms apart, into
# WORK/threads.txt (each sample ending with "--"), then writes
# WORK/threads-read. The cores in test-peers.json.
#   hevc_cpu_set.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/two_cores.sh"
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/reader.pid" ] && kill -KILL -- "-$(cat "$dir/reader.pid")" 2>/dev/null
    rm -f "$dir/reader.pid"
    exit 0
fi
echo "{\"cores\": \"$(two_cores)\"}" >"$work/test-peers.json"
setsid bash -c "sample() {
        for task in /proc/\$1/task/*; do
            name=\$(cat \"\$task/comm\" 2>/dev/null) || continue
            list=\$(awk '/^Cpus_allowed_list/ { print \$2 }' \"\$task/status\" 2>/dev/null)
            [ -n \"\$list\" ] && echo \"\$name|\$list\"
        done
    }
    for _ in \$(seq 1 1200); do [ -e '$work/idle' ] && break; sleep 0.1; done
    pid=\$(pgrep -f -n -- '--user-data $work/data')
    sample \$pid >'$work/idle.txt'
    : >'$work/idle-read'
    for _ in \$(seq 1 1200); do [ -e '$work/takes-running' ] && break; sleep 0.1; done
    for _ in \$(seq 1 10); do
        sample \$pid
        echo --
        sleep 0.2
    done >'$work/threads.txt'
    : >'$work/threads-read'" </dev/null >/dev/null 2>&1 &
echo $! >"$dir/reader.pid"
echo "the threads are read on cores $(two_cores)"
