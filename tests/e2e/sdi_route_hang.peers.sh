#!/bin/bash
# For sdi_route_hang.js: the same HTTP port and curl client as sdi_feed.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/sdi_feed.peers.sh" "$@"
