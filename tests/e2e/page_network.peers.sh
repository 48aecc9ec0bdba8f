#!/bin/bash
# For page_network.js: the processor time of the program's tree and GUI
# thread (tree_cpu.py: WORK/cpu-ask-<n> asks) and the namespaces of a page's
# render process (host_namespace.py: WORK/host-pid asks), read from outside.
#   page_network.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
if [ "${1:-}" = stop ]; then
    for pid in "$work"/peer-*.pid; do
        [ -f "$pid" ] && kill -TERM "$(cat "$pid")" 2>/dev/null
        rm -f "$pid"
    done
    exit 0
fi
/usr/bin/python3 "$here/tree_cpu.py" "$work" </dev/null >"$work/tree_cpu.log" 2>&1 &
echo $! >"$work/peer-cpu.pid"
/usr/bin/python3 "$here/host_namespace.py" "$work" </dev/null >"$work/host_namespace.log" 2>&1 &
echo $! >"$work/peer-ns.pid"
