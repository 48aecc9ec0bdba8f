#!/bin/bash
# For call_preset_live.js: the aiortc guests of call_join.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/call_join.peers.sh" "$@"
