#!/bin/bash
# For page_host.js: reads the network namespace of a process from outside
# the program. WORK/ns-<n> names the process; the answer, its namespace and
# the program's (WORK/program-pid.txt), comes in WORK/ns-<n>.answer.
#   page_host.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/namespaces.pid" ] && kill -TERM "$(cat "$work/namespaces.pid")" 2>/dev/null
    rm -f "$work/namespaces.pid"
    exit 0
fi
(
    while :; do
        for ask in "$work"/ns-*; do
            [ -e "$ask" ] || continue
            case "$ask" in *.answer | *.part) continue ;; esac
            [ -e "$ask.answer" ] && continue
            pid=$(cat "$ask")
            program=$(cat "$work/program-pid.txt" 2>/dev/null)
            printf '%s %s' "$(readlink "/proc/$pid/ns/net")" "$(readlink "/proc/$program/ns/net")" >"$ask.part" &&
                mv "$ask.part" "$ask.answer"
        done
        sleep 0.05
    done
) </dev/null >"$work/namespaces.log" 2>&1 &
echo $! >"$work/namespaces.pid"
