# Outside judges of title_designer.js: the saved title file, sorted by jq,
# equals the golden one (the dragged layer snapped to x 1120, its text typed,
# the name from the Name field), and tesseract reads "KAVREN 42" where that
# layer lies in the new Title input's picture.
set -u
fail() { echo "title_designer.check: $1"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
file="$WORK/home/Documents/KavrenStorage/Titles/news.kavrtitle"
[ -f "$file" ] || fail "no $file"
jq -S . "$file" >saved.json || fail "the saved title is no JSON"
diff -u "$here/title_designer/news.golden.json" saved.json || fail "the saved title differs from the golden one"

# The layer's box, 1120,480 800x120 of 1920x1080, white text made dark on light.
"$FFMPEG" -nostdin -v error -y -i news.png \
    -vf "crop=iw*800/1920:ih*120/1080:iw*1120/1920:ih*480/1080,scale=iw*3:ih*3:flags=lanczos,negate,format=gray" \
    news-ocr.png || fail "cannot crop news.png"
read=$(tesseract news-ocr.png - --psm 7 2>/dev/null | tr -d ' \n')
[ "$read" = "KAVREN42" ] || fail "tesseract read '$read' in the new input's picture"
echo "title_designer.check: file and picture hold"
