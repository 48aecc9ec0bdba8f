#!/bin/bash
# A title file of a dark plate with two text layers (Headline.Text at the
# default size 48, Score.Text large) for the editor's Title input, the CSV
# table its data source reads, and preset files to import (in the home
# folder, where the file dialog starts): JSON, CSV, text, and a JSON array
# of plain words that must fail.
set -eu
titles="$WORK/home/Documents/KavrenStorage/Titles"
mkdir -p "$titles"
cat >"$titles/score.kavrtitle" <<'TITLE'
{"format": "Kavren-title", "id": "e2e-score", "name": "Score board", "width": 1920, "height": 1080,
 "layers": [
  {"type": "rect", "name": "Plate", "x": 0, "y": 0, "w": 1920, "h": 1080, "fill": "#101820", "animation": "None"},
  {"type": "text", "name": "Headline", "x": 160, "y": 300, "w": 1600, "h": 160, "text": "HEADLINE",
   "colour": "#FFFFFF", "weight": "700", "align": "left", "valign": "middle", "animation": "None"},
  {"type": "text", "name": "Score", "x": 160, "y": 620, "w": 1600, "h": 200, "text": "SCORE", "size": 96,
   "colour": "#FFFFFF", "weight": "700", "align": "left", "valign": "middle", "animation": "None"}
 ]}
TITLE
printf 'Team,Score\nLions,NIL\nBears,SEVEN\n' >"$WORK/scores.csv"
printf '[{"Headline.Text":"FIRST HALF","Score.Text":"LEAD 10"},"{\\"Headline.Text\\":\\"SECOND HALF\\"}"]\n' \
    >"$WORK/home/presets.json"
printf 'EXTRA TIME,LEAD 20\n' >"$WORK/home/presets.csv"
printf 'PENALTIES\tLEAD 30\n\nFULL TIME\n' >"$WORK/home/presets.txt"
printf '["plain", "words"]\n' >"$WORK/home/words.json"
