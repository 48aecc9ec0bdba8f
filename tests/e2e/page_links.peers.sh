#!/bin/bash
# For page_links.js: another account of this computer (uid 4242, as root
# only, through setpriv) flips WORK/show/drop/x between a file of its own and
# a link to WORK/home/secret.txt, as fast as it can, counting its flips in
# WORK/show/drop/flips, until stopped. It runs ten nice levels down: on two
# busy cores a loop at full speed beside the page starved the program it
# races, and one at the lowest priority was starved itself by a CPU hog.
#   page_links.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/flipper.pid" ] && kill -TERM "$(cat "$work/flipper.pid")" 2>/dev/null
    rm -f "$work/flipper.pid"
    exit 0
fi
[ "$(id -u)" = 0 ] || { echo "not root: no other account"; exit 0; }
# The set-up makes the folders after this: the flipper waits for its own.
nice -n 10 setpriv --reuid=4242 --regid=4242 --clear-groups /bin/bash -c '
    drop=$1/show/drop
    while [ ! -O "$drop" ]; do sleep 0.05; done
    n=0
    while :; do
        ln -sfn "$1/home/secret.txt" "$drop/x.link" && mv -Tf "$drop/x.link" "$drop/x"
        printf "OTHER BYTES" >"$drop/x.file" && mv -Tf "$drop/x.file" "$drop/x"
        n=$((n + 1))
        [ $((n % 50)) = 0 ] && echo $n >"$drop/flips"
    done' flipper "$work" </dev/null >"$work/flipper.log" 2>&1 &
echo $! >"$work/flipper.pid"
echo "the flipper runs as uid 4242"
