#!/bin/bash
# For title_slow_drawing.js, made by tests/support/hostile_files.py: a GT
# title package of 1,000 long text layers, whose drawing takes seconds.
set -eu
python3 "$(dirname "$0")/../support/hostile_files.py" long-layers-package long.gtzip
printf '%s' "$WORK" >work-folder.txt
