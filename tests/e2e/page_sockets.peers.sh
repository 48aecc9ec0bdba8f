#!/bin/bash
# For page_sockets.js: counts the UDP sockets of the page's host, and of
# every process below it, when asked. The script writes the host's process
# id into WORK/program-pid.txt and WORK/count-<n> asks; the answer, the
# number of the processes' descriptors that are UDP sockets (/proc/<pid>/fd
# against /proc/<pid>/net/udp and udp6), comes in WORK/counted-<n>.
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
            tree=$pid
            for _ in 1 2 3 4 5 6; do
                tree=$(for p in $tree; do echo "$p"; ps -o pid= --ppid "$p"; done | sort -un)
            done
            count=0
            for fd in $(for p in $tree; do echo /proc/"$p"/fd/*; done); do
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
