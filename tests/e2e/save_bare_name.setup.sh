#!/bin/bash
# For save_bare_name.js, in WORK: the Documents folder a user's home has,
# where Save As and Open start.
set -eu
mkdir -p home/Documents
