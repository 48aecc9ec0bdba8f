#!/bin/bash
# For page_sockets.js: counts the program's UDP sockets when asked. The
# script writes its process id into WORK/program-pid.txt and WORK/count-<n>
# asks; the answer, the number of the process's descriptors that are UDP
# sockets (/proc/<pid>/fd against /proc/<pid>/net/udp and udp6), comes in
# WORK/counted-<n>.
#   page_sockets.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/counter.pid" ] && kill -TERM "$(cat "$work/counter.pid")" 2>/dev/null
    rm -f "$work/counter.pid"
    exit 0
fi
(
    while :; do
        for ask in "$work"/count-*; do
            [ -e "$ask" ] || continue
            n=${ask##*/count-}
            pid=$(cat "$work/program-pid.txt" 2>/dev/null)
            inodes=$(awk 'NR > 1 { print $10 }' "/proc/$pid/net/udp" "/proc/$pid/net/udp6" 2>/dev/null | sort -u)
            count=0
            for fd in /proc/"$pid"/fd/*; do
                link=$(readlink "$fd" 2>/dev/null) || continue
                [[ $link == socket:\[*\] ]] || continue
                inode=${link#socket:[}
                inode=${inode%]}
                grep -qx "$inode" <<<"$inodes" && count=$((count + 1))
            done
            echo "$count" >"$work/counted-$n.part" && mv "$work/counted-$n.part" "$work/counted-$n"
            rm -f "$ask"
        done
        sleep 0.1
    done
) </dev/null >"$work/counter.log" 2>&1 &
echo $! >"$work/counter.pid"
echo "the socket counter runs"
