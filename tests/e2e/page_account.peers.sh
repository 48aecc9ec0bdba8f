#!/bin/bash
# For page_account.js: this user's own program beside Kavren. Each
# WORK/own-ask-<n> names an address of the program's; curl, run as the
# program's account (the runner's "// account: ordinary": uid 4245 through
# setpriv as root), asks it without a login and writes the status to
# WORK/own-<n>.
#   page_account.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
as=()
[ "$(id -u)" = 0 ] && as=(setpriv --reuid=4245 --regid=4245 --clear-groups)
client_peer_start "$work" bash -c '
    work=$1
    shift
    for n in $(seq 1 100); do
        while [ ! -f "$work/own-ask-$n" ]; do sleep 0.05; done
        "$@" curl -s -o /dev/null -m 20 -w "%{http_code}" "$(cat "$work/own-ask-$n")" >"$work/own-$n.part" 2>&1
        mv "$work/own-$n.part" "$work/own-$n"
    done' own "$work" "${as[@]}"
