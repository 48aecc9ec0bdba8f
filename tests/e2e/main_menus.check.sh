#!/bin/bash
# Judges main_menus.js's menus as tesseract reads their grabs (enlarged):
# the Settings drop-down names the pages modules add (DeckLink, OSC, VST
# Plugins) beside the window's own (in any letter case: tesseract reads
# "OSC" as "Osc"); the Tools menu's favourites name Data Sources Manager
# once.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "main_menus: $*" >&2; failures=$((failures + 1)); }
read_menu() {
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "scale=iw*3:ih*3:flags=lanczos" "big-$1" &&
        tesseract "big-$1" - --psm 6 2>/dev/null
}
settings=$(read_menu settings-menu.png)
echo "Settings menu: $(tr '\n' '|' <<<"$settings")"
for page in "Display" "External Output" "Scripting" "VST Plugins" "DeckLink" "OSC" "Alerts" "About"; do
    grep -qixF "$page" <<<"$settings" || fail "the Settings menu has no line \"$page\""
done
tools=$(read_menu tools.png)
echo "Tools menu: $(tr '\n' '|' <<<"$tools")"
count=$(grep -cxF "Data Sources Manager" <<<"$tools")
[ "$count" = 1 ] || fail "the Tools menu lists Data Sources Manager $count times"
grep -qxF "Title Designer" <<<"$tools" || fail "the Tools menu has no line \"Title Designer\""
[ "$failures" = 0 ]
