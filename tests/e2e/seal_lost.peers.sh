#!/bin/bash
# For seal_lost.js: the controller on the LAN (lan_tcp_caller.sh), which
# calls /api and the TCP API from the LAN peer's address, and on loopback
# as this user and as another account.
#   seal_lost.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
