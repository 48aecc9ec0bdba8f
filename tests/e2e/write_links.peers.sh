#!/bin/bash
# For write_links.js: the controller on the LAN that calls the TCP API
# (lan_tcp_caller.sh) and, as root only, another account of this computer
# (uid 4242, through setpriv) that flips WORK/recordings/shared/d, in its
# own folder inside the recording folder, between its own folder and links
# to the user's ~/.ssh and ~/.config/Kavren (link_flipper.py), five nice
# levels up: the writers wait for its flips, and beside the program's raised
# threads and a hog on two cores it starved. It rests a moment every few
# flips, so that it takes no whole core from the program it races.
#   write_links.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lan_tcp_caller.sh"
if [ "${1:-}" = stop ]; then
    [ -f "$work/flipper.pid" ] && kill -TERM "$(cat "$work/flipper.pid")" 2>/dev/null
    rm -f "$work/flipper.pid"
    lan_tcp_caller_peer stop
    exit 0
fi
lan_tcp_caller_peer start
[ "$(id -u)" = 0 ] || { echo "not root: no other account"; exit 0; }
# The set-up makes the folders after this: the flipper waits for its own.
nice -n -5 setpriv --reuid=4242 --regid=4242 --clear-groups /usr/bin/python3 "$here/link_flipper.py" \
    "$work/flips-stop" "$work/recordings/shared" d "$work/home/.ssh" "$work/home/.config/Kavren" </dev/null >"$work/flipper.log" 2>&1 &
echo $! >"$work/flipper.pid"
echo "the flipper runs as uid 4242"
