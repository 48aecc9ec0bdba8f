#!/bin/bash
# For jitsi_session.js: the fake Jitsi deployments (meet/jitsi_peers.sh).
#   jitsi_session.peers.sh start|stop        (in WORK)
exec bash "$(dirname "${BASH_SOURCE[0]}")/meet/jitsi_peers.sh" "$1" "$(pwd)"
