#!/bin/sh
# An API document that declares an entity of 65,000 characters and uses it
# a thousand times (tests/support/hostile_files.py), behind a query line.
#   generate/xpath.sh <folder>
set -eu
make=$(dirname "$0")/../../support/hostile_files.py
python3 "$make" entity-records "$1/records.xml"
{ printf '//row\n'; cat "$1/records.xml"; } >"$1/entity-records.bin"
rm "$1/records.xml"
