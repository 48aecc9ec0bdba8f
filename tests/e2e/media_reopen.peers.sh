#!/bin/bash
# For media_reopen.js: once the script writes WORK/put-back-<clip>, the
# clip moves from held/ into WORK, as a file put back in its place would.
#   media_reopen.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/mover.pid" ] && kill -TERM -- "-$(cat "$work/mover.pid")" 2>/dev/null
    rm -f "$work/mover.pid"
    exit 0
fi
setsid bash -c "cd '$work'; while :; do
        for request in put-back-*; do
            [ -e \"\$request\" ] || continue
            clip=\${request#put-back-}
            mv \"held/\$clip\" \"\$clip\" && rm -f \"\$request\"
        done
        sleep 0.1
    done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/mover.pid"
echo "the clips wait in held/"
