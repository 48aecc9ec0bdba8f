#!/bin/bash
# For teams_return_figures.js: teams_return.peers.sh's fake.
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../teams_return.peers.sh" "$@"
