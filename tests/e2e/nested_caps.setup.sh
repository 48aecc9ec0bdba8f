#!/bin/bash
# Files whose values hold documents past what a show takes, for
# nested_caps.js (tests/support/nested_documents.py makes them): a vendor
# preset of 59 MB, 500 Blank inputs of 11,800 triggers each inside their
# Triggers attributes; nested documents of 1.2 million elements in the
# inputs' positions, an overlay's MatrixPosition, the State's PlayLists and
# a settings file's compound settings; one of our presets of 1 million
# triggers; a preset within the caps that takes seconds to read (the quit
# during an open); and a good show of three inputs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
make=$here/../support/nested_documents.py
python3 "$make" vmix triggers.vmix
python3 "$make" positions positions.vmix
python3 "$make" overlay overlay.vmix
python3 "$make" playlists playlists.vmix
python3 "$make" config nested.config
python3 "$make" kavr triggers.kavr
python3 "$make" wide wide.vmix
python3 - <<'PY'
import json
inputs = [{"key": "%08x-2222-3333-4444-555555555555" % n, "number": n, "type": "Blank", "title": "Good %d" % n}
          for n in range(1, 4)]
json.dump({"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": inputs}}, open("good.kavr", "w"))
PY
printf '%s' "$WORK" >work-folder.txt
stat -c '%s %n' triggers.vmix positions.vmix overlay.vmix playlists.vmix nested.config triggers.kavr >sizes.txt
