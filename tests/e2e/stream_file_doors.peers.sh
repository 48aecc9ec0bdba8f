#!/bin/bash
# For stream_file_doors.js: the controller on the LAN that calls the TCP API
# (lan_tcp_caller.sh).
#   stream_file_doors.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lan_tcp_caller.sh"
lan_tcp_caller_peer "${1:-start}"
