#!/bin/bash
# A vendor preset of 500 Blank inputs: the most a show holds.
set -eu
python3 - <<'PY'
with open("inputs500.vmix", "w") as f:
    f.write('<XML>\r\n  <Version>9</Version>\r\n')
    for n in range(1, 501):
        f.write('  <Input Type="100" Title="Blank %d" Key="%08x-2222-3333-4444-555555555555" />\r\n' % (n, n))
    f.write('  <State Main="0" Preview="1" />\r\n</XML>')
PY
printf '%s' "$WORK" >work-folder.txt
