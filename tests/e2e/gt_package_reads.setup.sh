#!/bin/bash
# GT title packages for gt_package_reads.js, made by tests/support/
# hostile_files.py: 15 KB whose document holds a 15 MB comment (twice), one of
# 65,000 entries listing 4,096 pictures (its document names two), one of
# 99,000 text layers.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
make=$here/../support/hostile_files.py
python3 "$make" comment-package comment.gtzip
cp comment.gtzip again.gtzip
python3 "$make" many-entries-package entries.gtzip
python3 "$make" many-layers-package layers.gtzip
printf '%s' "$WORK" >work-folder.txt
