#!/bin/bash
# The questions and the warning the harness answered, as the program showed them.
set -e
cd "$WORK"
grep -qF '[modal] Kavren | Are you sure you want to remove the Players Data Source? All settings will be lost.' output.txt
grep -q '^\[modal\] Kavren | Unable to import data sources: .' output.txt
