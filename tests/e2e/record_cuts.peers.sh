#!/bin/bash
# For record_cuts.js: a hog on the program's two cores (busy_two_cores.sh).
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/busy_two_cores.sh" "$@"
