#!/bin/bash
# For serial_tally.js: two tally boards, each a socat pseudo-terminal whose
# slave is linked as WORK/tally-<a|b>-<pid> (names of their own: the serial
# port's lock file is named after them) and whose bytes go to
# WORK/<a|b>.out; a second process holds each slave open, so that the
# program closing its end does not end socat. On the script's request
# go-replug-b.png the board b is unplugged (socat killed) and plugged in
# again under the same name, its bytes now going to WORK/b2.out, and
# WORK/replugged.txt appears. Names in WORK/test-peers.json.
#   serial_tally.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
peers=$work/peers
if [ "${1:-}" = stop ]; then
    [ -f "$peers/replug.pid" ] && kill -TERM "$(cat "$peers/replug.pid")" 2>/dev/null
    for name in a b b2; do
        [ -f "$peers/$name.pid" ] && kill -TERM -- "-$(cat "$peers/$name.pid")" 2>/dev/null
    done
    rm -f "$peers"/*.pid
    exit 0
fi
command -v socat >/dev/null || { echo '{"skip": "no socat"}' >"$work/test-peers.json"; exit 0; }
mkdir -p "$peers"
# board <name> <link> <out>: socat and the holder in a process group of
# their own, its id in peers/<name>.pid; returns once the link is there.
board() {
    local name=$1 link=$2 out=$3
    rm -f "$link"
    setsid bash -c "socat -u PTY,link='$link',raw,echo=0 OPEN:'$out',creat,trunc 2>>'$peers/$name.err' &
        until [ -e '$link' ]; do sleep 0.02; done
        exec sleep 100000 <>'$link'" </dev/null >/dev/null 2>&1 &
    echo $! >"$peers/$name.pid"
    until [ -e "$link" ]; do sleep 0.02; done
}
a=$work/tally-a-$$
b=$work/tally-b-$$
board a "$a" "$work/a.out"
board b "$b" "$work/b.out"
echo "{\"a\": \"$a\", \"b\": \"$b\"}" >"$work/test-peers.json"
(
    until [ -e "$work/go-replug-b.png" ]; do sleep 0.05; done
    kill -TERM -- "-$(cat "$peers/b.pid")"
    while [ -L "$b" ]; do sleep 0.02; done  # socat takes its link away as it ends
    board b2 "$b" "$work/b2.out"
    touch "$work/replugged.txt"
) </dev/null >/dev/null 2>&1 &
echo $! >"$peers/replug.pid"
echo "boards $a $b"
