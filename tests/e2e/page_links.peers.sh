#!/bin/bash
# For page_links.js: another account of this computer (uid 4242, as root
# only, through setpriv) flips, as fast as it can until stopped, both
# WORK/other/real between its folder and a link to the user's hidden
# WORK/home/.secret, and WORK/other/real/site/drop/x between a file of its
# own and a link to WORK/home/secret.txt, counting its rounds in
# WORK/other/flips. It runs ten nice levels down: on two busy cores a loop at
# full speed beside the page starved the program it races.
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
    other=$1/other
    while [ ! -O "$other/real/site/drop" ]; do sleep 0.05; done
    n=0
    while :; do
        mv -T "$other/real" "$other/real.away" && ln -sfn "$1/home/.secret" "$other/real"
        ln -sfn "$1/home/secret.txt" "$other/x.link" && mv -Tf "$other/x.link" "$other/real.away/site/drop/x"
        rm -f "$other/real" && mv -T "$other/real.away" "$other/real"
        printf "OTHER BYTES" >"$other/real/site/drop/x.file" && mv -Tf "$other/real/site/drop/x.file" "$other/real/site/drop/x"
        n=$((n + 1))
        [ $((n % 20)) = 0 ] && echo $n >"$other/flips.part" && mv -f "$other/flips.part" "$other/flips"
    done' flipper "$work" </dev/null >"$work/flipper.log" 2>&1 &
echo $! >"$work/flipper.pid"
echo "the flipper runs as uid 4242"
