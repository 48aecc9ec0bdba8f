#!/bin/bash
# For mtslink_media.js: mtslink_join.peers.sh's fake REST interface with its
# aiortc media server (meet/mtslink_media.py).
#   mtslink_media.peers.sh start|stop        (in WORK)
export MTSLINK_FAKE_MEDIA=1
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mtslink_join.peers.sh" "$@"
