#!/bin/bash
# After scoreboard.js: the burst of 20 edits wrote last.kavr twice (counted
# by scoreboard.peers.sh), and last.kavr holds the scoreboard as the
# functions left it; the page showed a team named with markup as text.
set -u
line=$(grep -o 'burst [0-9]* [0-9]*' output.txt | tail -1)
[ -n "$line" ] || { echo "no burst line in the output"; exit 1; }
read -r _ from to <<<"$line"
writes=$(awk -v from="$from" -v to="$to" '$3 == "last.kavr" && $2 ~ /MOVED_TO/ && $1 >= from - 20 && $1 <= to' writes.txt | wc -l)
echo "last.kavr written $writes times during the burst"
[ "$writes" = 2 ] || { cat writes.txt; exit 1; }
last=data/last.kavr
jq -e '[.state.inputs[] | select(.type == "Scoreboard")] | length == 1' "$last" >/dev/null ||
    { echo "last.kavr holds no single Scoreboard"; exit 1; }
jq -e '.state.inputs[] | select(.type == "Scoreboard") | .source.params |
       .sport == "Volleyball" and .history == [{"home": 26, "away": 24}] and .away.fouls == 20' "$last" >/dev/null ||
    { echo "last.kavr: $(jq -c '.state.inputs[] | select(.type == "Scoreboard") | .source.params' "$last")"; exit 1; }
# The team named with markup, read back from the page's screenshot.
${FFMPEG:-ffmpeg} -v error -y -i browser/screens/banner.png -vf scale=iw*4:ih*4:flags=lanczos,format=gray banner4.png ||
    exit 1
read=$(tesseract banner4.png stdout 2>/dev/null | tr -d '\n')
echo "tesseract read the banner as: $read"
grep -qi 'onerror' <<<"$read" && grep -qi 'img' <<<"$read" || { echo "the banner does not show the markup as text"; exit 1; }
echo "scoreboard files ok"
