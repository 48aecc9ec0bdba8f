#!/bin/bash
# For call_return.js: the same aiortc guests as call_media.js's.
exec bash "$(dirname "${BASH_SOURCE[0]}")/call_media.peers.sh" "$@"
