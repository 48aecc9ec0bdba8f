#!/bin/bash
# For page_hosts_shared.js: the processes below the program and their
# memory (tree_cpu.py: WORK/cpu-ask-<n> asks), read from outside.
#   page_hosts_shared.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer-tree.pid" ] && kill -TERM "$(cat "$work/peer-tree.pid")" 2>/dev/null
    rm -f "$work/peer-tree.pid"
    exit 0
fi
/usr/bin/python3 "$here/tree_cpu.py" "$work" </dev/null >"$work/tree_cpu.log" 2>&1 &
echo $! >"$work/peer-tree.pid"
