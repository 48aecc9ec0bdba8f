#!/bin/bash
# For jitsi_media.js: jitsi_service.peers.sh's fakes and HTTP client, with
# the fake focus playing the aiortc bridge too (KVN_MEET_BRIDGE=1: Alice's
# camera on, Bob and Mallory present; meet/jitsi_peers.sh).
#   jitsi_media.peers.sh start|stop        (in WORK)
export KVN_MEET_BRIDGE=1
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/jitsi_service.peers.sh" "$@"
