#!/bin/bash
# For meeting_media.js, in its network namespace: the aiortc peer
# (meeting_media/aiortc_peer.py), which plays its rounds through WORK/media/.
#   meeting_media.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/remote_priority.sh"
if [ "${1:-}" = stop ]; then
    [ -f "$work/aiortc.pid" ] && kill -TERM "$(cat "$work/aiortc.pid")" 2>/dev/null
    rm -f "$work/aiortc.pid"
    exit 0
fi
mkdir -p "$work/media"
"${remote[@]}" /usr/bin/python3 "$here/meeting_media/aiortc_peer.py" "$work" </dev/null >"$work/aiortc.log" 2>&1 &
echo $! >"$work/aiortc.pid"
echo "aiortc peer started"
