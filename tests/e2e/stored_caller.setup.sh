#!/bin/bash
# For stored_caller.js, in WORK: its folder's name, the recording folder,
# the folders outside every folder a caller from elsewhere may write to
# (elsewhere/, home/bin/), and, as root, a shortcuts file of another
# account (uid 4242) in the recording folder, and the macros that account
# posts, readable by it.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings elsewhere home/bin
E=$WORK/elsewhere
R=$WORK/recordings
if [ "$(id -u)" = 0 ]; then
    {
        printf '<?xml version="1.0" encoding="utf-8"?>\r\n<ArrayOfShortcut>\r\n'
        printf '  <Shortcut><Key>F10</Key><Function>SavePreset</Function><Value>%s</Value></Shortcut>\r\n' "$E/f10.kavr"
        printf '  <Shortcut><Key>F11</Key><Function>SavePreset</Function><Value>%s</Value></Shortcut>\r\n' "$R/f11.kavr"
        printf '</ArrayOfShortcut>\r\n'
    } >recordings/others.xml
    chown 4242:4242 recordings/others.xml
    python3 - "$E" "$R" "$WORK/home/bin" >m4.json <<'PY'
import json, sys
e, r, b = sys.argv[1:]
steps = [{"fn": "SavePreset", "value": e + "/m4.kavr"}, {"fn": "RundownExportCSV", "value": e + "/m4.csv"},
         {"fn": "AsRunExportCSV", "value": b + "/m4.csv"}, {"fn": "SavePreset", "value": r + "/m4.kavr"}]
print(json.dumps({"macros": [{"name": "m4", "steps": steps}]}))
PY
    chmod 644 m4.json
fi
