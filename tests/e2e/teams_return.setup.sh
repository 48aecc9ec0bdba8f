#!/bin/bash
# For teams_return.js: telemost_return.setup.sh's 440 Hz file (tone.wav)
# and where the work folder is.
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/telemost_return.setup.sh"
