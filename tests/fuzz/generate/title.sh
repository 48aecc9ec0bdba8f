#!/bin/sh
# Titles that once took gigabytes (tests/support/hostile_files.py): a GT
# package whose document declares an entity of 65,000 characters used
# 1,000 times (behind the target's byte 2: a package), and a GT document
# whose text is over 64 KB (1: a document).
#   generate/title.sh <folder>
set -eu
make=$(dirname "$0")/../../support/hostile_files.py
python3 "$make" entity-package "$1/entity-package.bin" --prefix 2
python3 "$make" long-text "$1/long-text.bin" --prefix 1
