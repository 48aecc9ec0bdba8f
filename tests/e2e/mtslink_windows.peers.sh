#!/bin/bash
# For mtslink_windows.js: the fake MTS Link service with its aiortc media
# server (mtslink_media.peers.sh), whose join chain, connection and scripted
# roster the windows show.
#   mtslink_windows.peers.sh start|stop        (in WORK)
exec /bin/bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mtslink_media.peers.sh" "$@"
