#!/bin/bash
# Large imports within their caps and past them, for import_load.js: a
# macros file of 99,000 steps (4.6 MB), a vendor preset of 59 MB holding a
# million small elements (within the element cap: it opens), one of 59 MB
# holding 4.2 million (past it: refused), a macros body that passes what
# settings.json keeps once the first is in, and a vendor settings file.
set -eu
python3 - <<'PY'
import json
def macros(count, steps, name):
    return {"Kavren": "macros", "version": 1, "macros": [
        {"name": "%s %d" % (name, m), "loop": False,
         "steps": [{"fn": "Cut", "input": str(1 + i % 9), "value": "", "delay": 40} for i in range(steps)]}
        for m in range(count)]}
with open("macros.json", "w") as f:
    json.dump(macros(99, 1000, "Import"), f, separators=(",", ":"))
with open("more-macros.json", "w") as f:
    json.dump(macros(2, 1000, "More"), f, separators=(",", ":"))

def preset(path, elements):
    with open(path, "w", newline="") as f:
        f.write("<XML>\r\n  <Version>9</Version>\r\n")
        for n in range(1, 4):
            f.write('  <Input Type="100" Title="Blank %d" Key="1111111%x-2222-3333-4444-555555555555" />\r\n' % (n, n))
        f.write("  <Extras>\r\n")
        for i in range(elements):
            f.write('<E V="%d" />\r\n' % (i % 1000))
        f.write('  </Extras>\r\n  <State Main="0" Preview="1" />\r\n</XML>')
preset("dense.vmix", 4200000)
PY
python3 "$(dirname "$0")/../support/nested_documents.py" wide wide.vmix
printf '%s' "$WORK" >work-folder.txt
printf '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration><userSettings><vMix.My.MySettings>\r\n<setting name="SomethingElse" serializeAs="String"><value>kept</value></setting>\r\n</vMix.My.MySettings></userSettings></configuration>\r\n' >vendor.config
stat -c '%s %n' wide.vmix dense.vmix >sizes.txt
