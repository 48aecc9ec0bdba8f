#!/bin/bash
# For deep_json.js: free ports for the program's HTTP and call servers
# (WORK/test-peers.json) and the poster of poster.sh.
#   deep_json.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/poster.sh"
poster_peers "${1:-start}" http call
