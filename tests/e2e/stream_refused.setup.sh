#!/bin/bash
# A loopback port nobody listens on for stream_refused.js: a free port,
# reserved for this run and left closed.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
echo "{\"port\": $(free_port)}" >closed-port.json
