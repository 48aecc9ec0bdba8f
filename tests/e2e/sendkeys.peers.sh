#!/bin/bash
# For sendkeys.js: the same HTTP port and /api client as shortcuts.js has.
#   sendkeys.peers.sh start|stop        (in WORK)
exec bash "$(dirname "${BASH_SOURCE[0]}")/shortcuts.peers.sh" "$@"
