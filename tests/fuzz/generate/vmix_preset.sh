#!/bin/sh
# The other vendor's preset whose inputs each carry a document of triggers
# (nested_preset.py): 400 inputs of 1,000 triggers, 4 MB, whose show took
# 2.6 GB, past the run's limit.
#   generate/vmix_preset.sh <folder>
set -eu
python3 "$(dirname "$0")/../nested_preset.py" "$1/nested-triggers.bin" --inputs 400 --triggers 1000 --fuzz
