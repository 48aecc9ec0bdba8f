#!/bin/bash
# For meeting_windows.js: the fake Jitsi deployments with the fake focus as
# the aiortc bridge (jitsi_media.peers.sh: Alice's red camera and 440 Hz,
# Bob's green camera and 660 Hz, Alice the dominant speaker), Bob sharing
# his screen as well, and the HTTP client of jitsi_service.peers.sh.
#   meeting_windows.peers.sh start|stop        (in WORK)
export KVN_MEET_BRIDGE=1
export KVN_MEET_BOB_SOURCES='{"bob-a0":{"muted":false},"bob-v0":{"muted":false},"bob-v1":{"muted":false,"videoType":"desktop"}}'
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/jitsi_service.peers.sh" "$@"
