#!/bin/bash
# For teams_return_figures.js: the 440 Hz file.
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../telemost_return.setup.sh"
