#!/bin/bash
# For meeting_media.js, in its network namespace: the aiortc peer
# (meeting_media/aiortc_peer.py), which plays its rounds through WORK/media/,
# and the program held to two cores, as on a small machine or in a
# container (its encoders must size their threads to those cores).
#   meeting_media.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/remote_priority.sh"
. "$here/two_cores.sh"
if [ "${1:-}" = stop ]; then
    [ -f "$work/aiortc.pid" ] && kill -TERM "$(cat "$work/aiortc.pid")" 2>/dev/null
    [ -f "$work/pin.pid" ] && kill -KILL -- "-$(cat "$work/pin.pid")" 2>/dev/null
    rm -f "$work/aiortc.pid" "$work/pin.pid"
    exit 0
fi
command -v taskset >/dev/null || { echo "no taskset (util-linux)" >&2; exit 1; }
mkdir -p "$work/media"
"${remote[@]}" /usr/bin/python3 "$here/meeting_media/aiortc_peer.py" "$work" </dev/null >"$work/aiortc.log" 2>&1 &
echo $! >"$work/aiortc.pid"
cores=$(two_cores)
hold_program_to "$cores" "$work" "$work/pin.pid"
echo "aiortc peer started; the program on cores $cores"
