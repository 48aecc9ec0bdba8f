# Outside judge of title_editor.js: the headline of red.png, the view after
# the text colour became #FF0000, holds red text pixels (ffmpeg decodes the
# headline's box; a pixel counts as red with R above 180 and G, B below 70).
set -u
fail() { echo "title_editor.check: $1"; exit 1; }
[ -f red.png ] || fail "no red.png"
reds=$("$FFMPEG" -nostdin -v error -i red.png -vf "crop=iw*1600/1920:ih*160/1080:iw*160/1920:ih*300/1080,format=rgb24" \
    -f rawvideo - | od -An -v -tu1 -w3 | awk '$1 > 180 && $2 < 70 && $3 < 70 { n++ } END { print n + 0 }')
[ "$reds" -ge 200 ] || fail "only $reds red pixels in the headline"
echo "title_editor.check: $reds red text pixels"
