#!/bin/bash
# For list_long.js: a vendor preset whose one List input holds 165,000
# items in its Videos (12 MB), each a file no machine here has, and where
# the work folder is.
set -e
python3 - <<'PY'
lines = "&#13;&#10;".join("C:\\Clips\\Season 4\\clip %06d.mp4|clip %06d.mp4|0|0|True|False" % (n, n)
                          for n in range(165000))
with open("long.vmix", "w", encoding="utf-8", newline="") as out:
    out.write('<XML>\r\n  <Version>9</Version>\r\n')
    out.write('  <Input Type="14" Title="Long" Key="11111111-2222-3333-4444-555555555555" Videos="%s" />\r\n' % lines)
    out.write('  <State Main="0" Preview="0" />\r\n</XML>')
PY
printf '%s' "$WORK" >work-folder.txt
