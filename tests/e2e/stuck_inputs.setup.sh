#!/bin/bash
# Pipes nobody writes to (their opens block for good) for a Video input, a
# list item and a data source, a 300 MB table file (sparse: no disk), and a
# title whose one text layer holds 20 MB.
set -e
mkfifo clip.fifo item.fifo table.fifo
truncate -s 300M big.csv
{
    printf '{"format":"Kavren-title","layers":[{"type":"text","name":"Long","text":"'
    head -c 20M /dev/zero | tr '\0' a
    printf '"}]}'
} >long.kavrtitle
printf "%s" "$WORK" >work-folder.txt
