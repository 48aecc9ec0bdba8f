#!/bin/bash
# A loopback port nobody listens on for window_long_texts.js's stream.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
echo "{\"port\": $(free_port)}" >closed-port.json
