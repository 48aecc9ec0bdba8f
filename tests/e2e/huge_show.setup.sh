#!/bin/bash
# Shows past the cap on inputs and at it: a vendor preset of 20,000 Blank
# inputs (2 MB), one of our presets with 20,000, and a vendor preset of
# exactly 500, the most a show holds.
set -eu
python3 - <<'PY'
import json
def vmix(name, count):
    with open(name, "w") as f:
        f.write('<XML>\r\n  <Version>9</Version>\r\n')
        for n in range(1, count + 1):
            f.write('  <Input Type="100" Title="Blank %d" Key="%08x-2222-3333-4444-555555555555" />\r\n' % (n, n))
        f.write('  <State Main="0" Preview="1" />\r\n</XML>')
vmix("inputs20000.vmix", 20000)
vmix("inputs500.vmix", 500)
inputs = [{"key": "%08x-2222-3333-4444-555555555555" % n, "number": n, "type": "Blank", "title": "Blank %d" % n}
          for n in range(1, 20001)]
json.dump({"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": inputs}}, open("inputs20000.kavr", "w"))
PY
printf '%s' "$WORK" >work-folder.txt
