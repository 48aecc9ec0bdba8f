#!/bin/bash
# Files made to hurt, each just past the cap of its reader where the cap
# makes the point (sparse: no disk), and some within it that used to cost
# time or memory: a vendor preset with one 20 MB title, twelve Blank inputs
# asking for a frame delay of a million frames, a LUT naming a table of
# 65536 points before 60 MB of values, and 100,000 empty macros.
set -eu
truncate -s $((64 * 1024 * 1024 + 1)) over.vmix
truncate -s $((16 * 1024 * 1024 + 1)) over.config
truncate -s $((256 * 1024 * 1024 + 1)) over.kavr
truncate -s $((64 * 1024 * 1024 + 1)) over.cube
mkfifo pipe.vmix
{
    printf '<XML>\r\n  <Version>9</Version>\r\n  <Input Type="100" Title="'
    head -c $((20 * 1024 * 1024)) /dev/zero | tr '\0' t
    printf '" Key="11111111-2222-3333-4444-555555555555" />\r\n'
    printf '  <State Main="0" Preview="0" />\r\n</XML>'
} >title.vmix
{
    printf '<XML>\r\n  <Version>9</Version>\r\n'
    for n in $(seq 1 12); do
        printf '  <Input Type="100" Title="Blank %d" Key="1111111%x-2222-3333-4444-555555555555" FrameDelay="1000000" />\r\n' "$n" "$n"
    done
    printf '  <State Main="0" Preview="1" />\r\n</XML>'
} >delay.vmix
{
    printf 'LUT_3D_SIZE 65536\n'
    yes '0.5 0.5 0.5' | head -c $((60 * 1024 * 1024))
} >wide.cube
python3 -c '
import json
json.dump({"macros": [{} for _ in range(100000)]}, open("macros.json", "w"), separators=(",", ":"))'
printf '%s' "$WORK" >work-folder.txt
