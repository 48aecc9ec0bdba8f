# settings_pages.js's files: every Cancel left settings.json byte for byte
# as it was; the recording the Recording page named is in its folder, named
# in the form of the page's example, and ffprobe reads its picture.
set -eu
fail() { echo "$1"; exit 1; }
for page in audio audioOutputs options performance decoders recording tally; do
    cmp -s "before-$page.json" "cancel-$page.json" || fail "Cancel on the $page page changed settings.json"
done

example=$(grep -o '\[log\] example: .*' output.txt | head -1 | sed 's/^\[log\] example: //')
[ -n "$example" ] || fail "no example logged"
case "$example" in Example\ take\ 20[0-9][0-9]) ;; *) fail "the example reads \"$example\"" ;; esac
form="^.+${example#Example}\.mp4\$"
found=$(ls recs/new | grep -E "$form" || true)
[ "$(echo "$found" | grep -c .)" = 1 ] || fail "one recording of the form $form in recs/new: $(ls recs/new)"
codec=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 "recs/new/$found")
[ "$codec" = h264 ] || fail "the recording's video is \"$codec\""
echo "Cancel kept settings.json; recording recs/new/$found ($codec)"
