#!/bin/bash
# Pipes nobody writes to (their opens block for good) for a Video input, a
# list item and a data source, and a 300 MB table file (sparse: no disk).
set -e
mkfifo clip.fifo item.fifo table.fifo
truncate -s 300M big.csv
printf "%s" "$WORK" >work-folder.txt
