#!/bin/bash
# For custom_forks.js: while WORK/group.txt names a process group, its
# members as pgrep -g finds them go to WORK/group-left.txt every 100 ms,
# "none" when there are none.
#   custom_forks.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/watcher.pid" ] && kill -KILL "$(cat "$dir/watcher.pid")" 2>/dev/null
    rm -f "$dir/watcher.pid"
    exit 0
fi
(
    while :; do
        if [ -s "$work/group.txt" ]; then
            left=$(pgrep -g "$(cat "$work/group.txt")" | tr '\n' ' ')
            printf '%s' "${left:-none}" >"$work/group-left.tmp"
            mv "$work/group-left.tmp" "$work/group-left.txt"
        fi
        sleep 0.1
    done
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/watcher.pid"
