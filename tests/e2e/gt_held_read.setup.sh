#!/bin/bash
# For gt_held_read.js: a GT title package of one text layer in show/, and
# one of another text in a hidden folder, which a caller from elsewhere may
# not have read.
set -eu
mkdir -p show .hidden
python3 - <<'PY'
import zipfile
for path, text in (("show/title.gtzip", "Hello"), (".hidden/title.gtzip", "Secret")):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("document.xml", '<Composition Width="1920" Height="1080"><TextBlock Name="Name" Text="%s" '
                                   'Location="100,100" Dimensions="800,100"/></Composition>' % text)
PY
printf '%s' "$WORK" >work-folder.txt
