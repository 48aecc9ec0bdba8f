#!/bin/sh
# The other vendor's preset whose inputs each carry a document of triggers
# (tests/support/nested_documents.py, as e2e nested_caps makes them): 400
# inputs of 1,000 triggers, 4 MB, which once took 2.6 GB to read; behind
# the target's first byte (0: a preset).
#   generate/vmix_preset.sh <folder>
set -eu
here=$(dirname "$0")
python3 "$here/../../support/nested_documents.py" vmix "$1/triggers.vmix" --inputs 400 --triggers 1000
{ printf '\000'; cat "$1/triggers.vmix"; } >"$1/nested-triggers.bin"
rm "$1/triggers.vmix"
