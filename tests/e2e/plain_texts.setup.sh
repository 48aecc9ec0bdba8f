#!/bin/bash
# For plain_texts.js: the JPEG of scans that hostile names point at
# (10,000 scans, which Qt's reader decodes for seconds: its read would hold
# the window); the names, one a line in names.txt: three ordinary ones (one
# with "<" and "&", one of markup), then the hostile ones, each at most 60
# characters (a guest's name is cut there) and naming its file relative to
# the work folder, where the program runs; a CSV data source whose "Name"
# column holds them; and where the work folder is.
set -eu
python3 "$(cd "$(dirname "$0")" && pwd)/../support/hostile_files.py" jpeg-scans scans.jpg
cat >names.txt <<'NAMES'
Camera 1
Cam & Co <live>
<b>Cam</b> 1
<b>Cam</b><img src="names.fifo">
<b>Cam</b><img src="/dev/zero">
<img src="scans.jpg">Cam
<table background="scans.jpg"><tr><td>Cam</td></tr></table>
<span style="background-image:url(scans.jpg)">Cam</span>
<link rel="stylesheet" type="text/css" href="names.fifo">Cam
NAMES
{
    echo Name
    sed 's/"/""/g; s/.*/"&"/' names.txt
} >names.csv
printf '%s' "$WORK" >work-folder.txt
