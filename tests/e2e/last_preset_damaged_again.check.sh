#!/bin/bash
# After last_preset_damaged_again.js: the earlier kept file is untouched, the
# new damaged one is kept byte for byte beside it, owner-only, and last.kavr
# is whole JSON again.
set -eu
cmp earlier.kavr data/last.kavr.bad || { echo "last.kavr.bad is no longer the earlier file"; exit 1; }
cmp damaged.kavr data/last.kavr.bad2 || { echo "last.kavr.bad2 is not the damaged file"; exit 1; }
[ "$(stat -c %a data/last.kavr.bad2)" = 600 ] || { echo "last.kavr.bad2 is not owner-only"; exit 1; }
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' data/last.kavr || { echo "last.kavr is not JSON"; exit 1; }
