#!/bin/bash
# For web_sessions.js: the controller on the LAN that calls the TCP API
# (lan_tcp_caller.sh).
#   web_sessions.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
