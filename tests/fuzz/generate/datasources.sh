#!/bin/sh
# Data-source files that once took gigabytes (tests/support/hostile_files.py),
# each behind the byte that picks its reader: XML records (4) and a feed
# (3) that declare an entity of 65,000 characters and use it a thousand
# times, a CSV of one line of 5,000 commas and 5,000 rows (0), and JSON
# records of 5,000 distinct keys at the target's path (2).
#   generate/datasources.sh <folder>
set -eu
make=$(dirname "$0")/../../support/hostile_files.py
python3 "$make" entity-records "$1/entity-records.bin" --prefix 4
python3 "$make" entity-feed "$1/entity-feed.bin" --prefix 3
python3 "$make" wide-csv "$1/wide-csv.bin" --prefix 0
python3 "$make" distinct-keys "$1/distinct-keys.bin" --under data.items.0 --prefix 2
