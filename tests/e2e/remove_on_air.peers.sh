#!/bin/bash
# For remove_on_air.js: the aiortc guests of call_join.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/call_join.peers.sh" "$@"
