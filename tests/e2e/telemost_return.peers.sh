#!/bin/bash
# For telemost_return.js: the fake Telemost deployment (meet/telemost_peers.sh).
exec bash "$(dirname "${BASH_SOURCE[0]}")/meet/telemost_peers.sh" "$1" "$(pwd)"
