# A fake interpreter in the program's own Python environment, which the
# set-up window's package step runs; it prints what it was asked.
set -e
mkdir -p data/python-env/bin
printf '#!/bin/sh\necho installing "$@"\n' >data/python-env/bin/python3
chmod +x data/python-env/bin/python3
printf '%s' "$WORK" >work-folder.txt
