#!/bin/bash
# Judges macros.js: settings.json holds the recorded macro (jq), the export
# is the macros file with sorted keys and two-space indentation, the Output
# after the play shows input 3's blue and the playing macro's row is green
# (ffmpeg pixels), the Tools menu shows its Automation submenu (tesseract)
# and the broken import was reported.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "macros: $*" >&2; failures=$((failures + 1)); }

settings=data/settings.json
jq -e '.ext.macros.macros[] | select(.name == "Show") | .steps as $s
       | ($s | length) == 2 and $s[0].fn == "Cut" and $s[0].delay == 0
         and $s[1].fn == "Fade" and ($s[1].delay - 1200 | fabs) <= 150
         and $s[1].input == "Blue Cam" and $s[1].params == {"Duration": "500"}' "$settings" >/dev/null \
    || fail "settings.json lacks the recorded Show macro"

export="home/Documents/Kavren Macros.json"
jq -e '.Kavren == "macros" and .version == 1 and (.macros | length) == 5
       and [.macros[].name] == ["Show", "Intro", "intro (3)", "Macro 4", "Intro (2)"]' "$export" >/dev/null \
    || fail "the export is not the macros file"
python3 - "$export" <<'PY' || fail "the export's keys are not sorted with 2-space indent"
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(json.dumps(json.loads(text), indent=2, sort_keys=True, ensure_ascii=False) != text)
PY

pixel() {  # file x y -> "r g b"
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=1:1:$2:$3,format=rgb24" -f rawvideo - | od -An -tu1 | xargs
}
read -r r g b <<<"$(pixel played.png 960 540)"
[ "${b:-0}" -gt 200 ] && [ "${r:-255}" -lt 60 ] && [ "${g:-255}" -lt 60 ] || fail "the Output after the play is $r $g $b, not blue"

row=$(grep -a '^\[log\] macros-row ' output.txt | head -1 | awk '{print $4}')
IFS=, read -r x y w h <<<"$row"
greens=$("$FFMPEG" -nostdin -v error -i playing.png -vf "crop=$w:$h:$x:$y,format=rgb24" -f rawvideo - | od -An -v -tu1 | xargs -n3 \
    | awk '$2 >= 70 && $2 > $1 + 40 && $2 > $3 + 40 { n++ } END { print n + 0 }')
[ "$greens" -gt 5 ] || fail "the playing macro's row shows no green text ($greens pixels in $row)"

tesseract tools.png - 2>/dev/null | grep -q Automation || fail "the Tools menu has no Automation submenu"

grep -aq '^\[modal\] Kavren | Delete macro Show?' output.txt || fail "deleting Show did not ask"
grep -aq '^\[modal\] Kavren | Import failed: ' output.txt || fail "no Import failed warning for the broken file"

exit $((failures > 0))
