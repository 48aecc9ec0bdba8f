#!/bin/bash
# For replay_fly.js: something outside the program that turns the session
# folder's path into a link while a flight renders. Once WORK/swap-now
# exists it moves WORK/session aside (session-moved), puts a link to
# WORK/elsewhere (which has a fly folder of its own) on its path and
# writes WORK/swapped; once WORK/swap-back exists it puts the folder back
# and writes WORK/swapped-back.
#   replay_fly.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/swapper.pid" ] && kill -TERM "$(cat "$work/swapper.pid")" 2>/dev/null
    rm -f "$work/swapper.pid"
    exit 0
fi
(
    cd "$work" || exit 1
    until [ -e swap-now ]; do sleep 0.01; done
    mkdir -p elsewhere/fly && mv session session-moved && ln -s "$work/elsewhere" session && touch swapped
    until [ -e swap-back ]; do sleep 0.01; done
    rm session && mv session-moved session && touch swapped-back
) </dev/null >"$work/swapper.log" 2>&1 &
echo $! >"$work/swapper.pid"
