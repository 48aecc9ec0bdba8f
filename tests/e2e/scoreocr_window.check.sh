# The dotted lines of the digit cells: a strip inside the region above the
# figures holds pixels of the selected outline's yellow (dimmed), which
# the board's dark blue ground has none of.
set -e
line=$(grep -o 'cell-strip [^ ]* [0-9,]*' output.txt | head -1)
[ -n "$line" ] || { echo "no cell strip logged"; exit 1; }
read -r _ png rect <<<"$line"
IFS=, read -r x y w h <<<"$rect"
yellow=$("$FFMPEG" -nostdin -v error -i "$png" -vf "crop=$w:$h:$x:$y,format=rgb24" -f rawvideo - |
    od -An -v -tu1 | tr -s ' ' '\n' | grep -v '^$' |
    awk '{ c[n % 3] = $1; n++; if (n % 3 == 0 && c[0] > 70 && c[1] > 60 && c[0] > c[2] + 30) y++ } END { print y + 0 }')
echo "cell-strip yellow pixels: $yellow"
[ "$yellow" -ge 6 ] || { echo "no cell lines in the region"; exit 1; }

# The crop thumbnail against ffmpeg's cut of the clip's frame, scaled to
# the thumbnail's size: the same picture (SSIM), not another part of it.
line=$(grep -o 'thumb-check [^ ]* [0-9,]* [0-9,]*' output.txt | head -1)
[ -n "$line" ] || { echo "no thumbnail logged"; exit 1; }
read -r _ png shown cut <<<"$line"
IFS=, read -r sx sy sw sh <<<"$shown"
IFS=, read -r cx cy cw ch <<<"$cut"
ssim=$("$FFMPEG" -nostdin -v info -i "$png" -ss 1 -i clock.mp4 -filter_complex \
    "[0:v]crop=$sw:$sh:$sx:$sy,format=gray[a];[1:v]crop=$cw:$ch:$cx:$cy,scale=$sw:$sh:flags=bicubic,format=gray[b];[a][b]ssim" \
    -frames:v 1 -f null - 2>&1 | grep -o 'All:[0-9.]*' | cut -d: -f2)
echo "crop thumbnail SSIM: $ssim"
awk -v s="$ssim" 'BEGIN { exit !(s != "" && s >= 0.8) }' || { echo "the crop thumbnail is not the region"; exit 1; }
