#!/bin/bash
# For shortcut_tile_pictures.js: a red PNG of 8000x8000 (200 KB, 244 MB
# decoded, by tests/support/hostile_files.py); and where the work folder is.
set -eu
python3 "$(cd "$(dirname "$0")" && pwd)/../support/hostile_files.py" wide-png red.png --side 8000 --colour FF0000
printf '%s' "$WORK" >work-folder.txt
