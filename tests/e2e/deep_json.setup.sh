#!/bin/bash
# Bodies nested past any reader's depth: 300,000 brackets (600 KB) for the
# call join and the telestrator, 100,000 levels of a macros file; and a
# macros file of the usual depth.
set -eu
python3 -c '
open("deep300k.json", "w").write("[" * 300000 + "]" * 300000)
open("deep100k.json", "w").write("{\"macros\":" * 100000 + "[]" + "}" * 100000)
open("macros.json", "w").write("{\"macros\": [{\"name\": \"Intro\", \"steps\": [{\"fn\": \"Cut\"}]}]}")'
