#!/bin/bash
# For settings_takeover.js: the controller on the LAN (lan_tcp_caller.sh),
# which calls the TCP API, /api and OSC from the LAN peer's address and
# /api on loopback as this user and as another account.
#   settings_takeover.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
