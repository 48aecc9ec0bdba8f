#!/bin/bash
# For gt_held_read.js: the controller on the LAN (lan_tcp_caller.sh), which
# calls the TCP API from the LAN peer's address and flips links.
#   gt_held_read.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
