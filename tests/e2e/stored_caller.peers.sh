#!/bin/bash
# For stored_caller.js: the controller on the LAN (lan_tcp_caller.sh), which
# stores actions and plays them over TCP, /automation/macros and OSC from
# the LAN peer's address, and as this user and another account on loopback.
#   stored_caller.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
