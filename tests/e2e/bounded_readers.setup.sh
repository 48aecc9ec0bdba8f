#!/bin/bash
# Hostile files for bounded_readers.js, made by tests/support/
# hostile_files.py rather than kept: a GT title package of a few hundred
# bytes whose document declares one entity of 65,000 characters used 1,000
# times in a Text attribute; a vendor preset of 154 KB whose inputs' titles
# use such an entity; XML and RSS data sources of 80 KB that do; XML
# records nested 200 deep (1 KB); a GT
# document whose text is over 64 KB, and one of 4 million small elements
# (16 MB); a vendor preset keeping an unknown
# element 20,000 levels deep (140 KB), and one whose element has 100,000
# attributes (1 MB); a CSV of 15 KB whose first line holds 5,000 commas
# and 5,000 rows follow, and 69 KB of JSON records with 5,000 distinct
# keys; a pipe nobody writes to; and a good show. Their sizes go to
# sizes.txt.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
make=$here/../support/hostile_files.py
python3 "$make" entity-package x.gtzip
python3 "$make" long-text long-text.gtxml
python3 "$make" many-elements many.gtxml
python3 "$make" entity-preset entity.vmix
python3 "$make" entity-records entity.xml
python3 "$make" entity-feed entity.rss
python3 "$make" deep-records deep.xml
python3 "$make" deep-kept deep.vmix
python3 "$make" many-attributes attributes.vmix
python3 "$make" wide-csv wide.csv
python3 "$make" distinct-keys keys.json
mkfifo table.pipe
printf '%s' "$WORK" >work-folder.txt
stat -c '%s %n' x.gtzip many.gtxml entity.vmix entity.xml entity.rss deep.xml long-text.gtxml deep.vmix attributes.vmix wide.csv keys.json >sizes.txt
python3 - <<'PY'
import json
inputs = [{"key": "%08x-2222-3333-4444-555555555555" % n, "number": n, "type": "Blank", "title": "Good %d" % n}
          for n in range(1, 4)]
json.dump({"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": inputs}}, open("good.kavr", "w"))
PY
