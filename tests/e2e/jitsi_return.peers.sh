#!/bin/bash
# For jitsi_return.js: jitsi_media.peers.sh's fakes, the focus playing the
# aiortc bridge, which records what it decodes of the program's return.
#   jitsi_return.peers.sh start|stop        (in WORK)
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/jitsi_media.peers.sh" "$@"
