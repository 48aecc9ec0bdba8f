#!/bin/bash
# The small disk that fills of window_long_texts.js: record_full_disk's.
#   window_long_texts.peers.sh start|stop        (in WORK)
exec bash "$(dirname "${BASH_SOURCE[0]}")/record_full_disk.peers.sh" "$@"
