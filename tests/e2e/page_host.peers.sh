#!/bin/bash
# For page_host.js: the page host's network namespace read from outside the
# program (host_namespace.py: WORK/host-pid asks, WORK/host-ns answers).
#   page_host.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/host_namespace.py" "$work"
