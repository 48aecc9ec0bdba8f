#!/bin/bash
# For gt_package_changed.js: once the script writes WORK/swap-now, the blue
# package takes the red one's place as title.gtzip (renamed over it, its
# size and modification time the red one's), and WORK/swapped says so.
#   gt_package_changed.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$(pwd)"
    exit 0
fi
client_peer_start "$(pwd)" /bin/bash -c 'until [ -e swap-now ]; do sleep 0.05; done
    cp -p blue.gtzip title.gtzip.new && mv title.gtzip.new title.gtzip && touch swapped'
