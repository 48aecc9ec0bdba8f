#!/bin/bash
# For page_budget.js: the memory of the program and of every process below
# it, read from outside (tree_memory.py: WORK/memory-ask-<n> asks).
#   page_budget.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/tree_memory.py" "$work"
