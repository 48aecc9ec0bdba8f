#!/bin/bash
# For page_native.js, in WORK: its folder's path, and a key in the home's ~/.ssh.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p home/.ssh
echo "not for pages" >home/.ssh/id_kvn
chmod 600 home/.ssh/id_kvn
