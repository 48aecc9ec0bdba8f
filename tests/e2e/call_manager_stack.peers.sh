#!/bin/bash
# For call_manager_stack.js, on the desktop peer's display (openbox): answers
# the script's requests WORK/watch/req-<n>.txt with WORK/watch/done-<n>.txt,
# the managed windows bottom to top (_NET_CLIENT_LIST_STACKING), one a line:
# "<id> <WM_TRANSIENT_FOR or -> <title>". A request "raise <id>" first
# activates that window through the window manager, as a click would.
#   call_manager_stack.peers.sh start|stop        (in WORK)
set -u
pid=$(pwd)/peers/stack-watch.pid
if [ "${1:-}" = stop ]; then
    [ -f "$pid" ] && kill -KILL "$(cat "$pid")" 2>/dev/null
    rm -f "$pid"
    exit 0
fi
mkdir -p peers watch
(
    stack() {
        xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do
            transient=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*')
            echo "$id ${transient:--} $(xdotool getwindowname "$id" 2>/dev/null)"
        done
    }
    n=1
    while :; do
        until [ -e "watch/req-$n.txt" ]; do
            sleep 0.05
        done
        sleep 0.1  # the request file is complete
        read -r what id <"watch/req-$n.txt"
        [ "$what" = raise ] && xdotool windowactivate --sync "$id"
        stack >"watch/done-$n.tmp"
        mv "watch/done-$n.tmp" "watch/done-$n.txt"
        n=$((n + 1))
    done
) </dev/null >peers/stack-watch.log 2>&1 &
echo $! >"$pid"
