#!/bin/sh
# The other vendor's preset whose inputs each carry a document of triggers
# (tests/support/nested_documents.py, as e2e nested_caps makes them): 400
# inputs of 1,000 triggers, 4 MB, which once took 2.6 GB to read; behind
# the target's first byte (0: a preset). And the presets of
# tests/support/hostile_files.py, opened as a file (2): one whose inputs'
# titles use an entity of 65,000 characters (also as a text, 0), one that
# keeps an unknown element 20,000 levels deep, one whose element has
# 100,000 attributes.
#   generate/vmix_preset.sh <folder>
set -eu
here=$(dirname "$0")
python3 "$here/../../support/nested_documents.py" vmix "$1/triggers.vmix" --inputs 400 --triggers 1000
{ printf '\000'; cat "$1/triggers.vmix"; } >"$1/nested-triggers.bin"
rm "$1/triggers.vmix"
make=$here/../../support/hostile_files.py
python3 "$make" entity-preset "$1/entity-preset.bin" --prefix 0
python3 "$make" entity-preset "$1/entity-preset-open.bin" --prefix 2
python3 "$make" deep-kept "$1/deep-kept.bin" --prefix 2
python3 "$make" many-attributes "$1/many-attributes.bin" --prefix 2
