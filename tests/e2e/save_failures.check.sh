#!/bin/bash
# After save_failures.js: the folders writable again (the peers' stop does it
# too), and the Last Preset written once the data folder was.
set -u
for folder in data locked; do
    [ "$(id -u)" != 0 ] || chattr -i "$folder" 2>/dev/null
    chmod u+w "$folder"
done
grep -q '"Back in"' data/last.kavr || { echo "save_failures: last.kavr does not hold the name set after the unlock" >&2; exit 1; }
[ ! -e locked/show.kavr ] || { echo "save_failures: a preset was written into the locked folder" >&2; exit 1; }
echo "save_failures: last.kavr written again, nothing in the locked folder"
