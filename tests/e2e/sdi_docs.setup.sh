#!/bin/bash
# For sdi_docs.js: a title of one text layer "TC", which the script binds
# to the "SDI Data" data source's column "Timecode".
set -eu
titles="$WORK/home/Documents/KavrenStorage/Titles"
mkdir -p "$titles"
cat >"$titles/tc.kavrtitle" <<'TITLE'
{"format": "Kavren-title", "id": "e2e-sdi-tc", "name": "Camera timecode", "width": 1920, "height": 1080,
 "layers": [
  {"type": "text", "name": "TC", "x": 160, "y": 400, "w": 1600, "h": 280, "text": "-", "size": 180,
   "colour": "#FFFFFF", "weight": "700", "align": "left", "valign": "middle", "animation": "None"}
 ]}
TITLE
