#!/bin/bash
# For mtslink_return.js: mtslink_media.peers.sh's fake service and aiortc
# media server, which notes what it decodes of the program's return.
#   mtslink_return.peers.sh start|stop        (in WORK)
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mtslink_media.peers.sh" "$@"
