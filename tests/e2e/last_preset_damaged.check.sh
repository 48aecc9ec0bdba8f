#!/bin/bash
# After last_preset_damaged.js: the kept file holds the damaged bytes as they
# were, owner-only, and last.kavr is whole JSON again.
set -eu
cmp damaged.kavr data/last.kavr.bad || { echo "last.kavr.bad is not the damaged file"; exit 1; }
[ "$(stat -c %a data/last.kavr.bad)" = 600 ] || { echo "last.kavr.bad is not owner-only"; exit 1; }
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' data/last.kavr || { echo "last.kavr is not JSON"; exit 1; }
