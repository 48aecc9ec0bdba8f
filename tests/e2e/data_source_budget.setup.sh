#!/bin/bash
# For data_source_budget.js, made by tests/support/hostile_files.py: XML
# records of 23.6 MB (5.9 million "<i/>"), a workbook of some 40 KB whose
# shared string of 60,000 characters 900,000 cells name, and 38 MB of JSON
# of 3 million keys.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
make=$here/../support/hostile_files.py
python3 "$make" many-items items.xml
python3 "$make" shared-string-book book.xlsx
python3 "$make" many-keys keys.json
printf '%s' "$WORK" >work-folder.txt
