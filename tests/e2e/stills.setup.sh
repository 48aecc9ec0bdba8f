# Stills in the formats the picture lists offer, made by ffmpeg: a 16-bit
# TIFF, a lossless WebP and a TGA, each one colour; a HEIC of one colour
# and one whose left half is rose and right half transparent green, made
# by libheif's heif-enc from ffmpeg's PNGs; a pipe nobody writes to named
# as a still; and where the work folder is.
set -e
still() { # file colour [ffmpeg output options...]
    local file=$1 colour=$2
    shift 2
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=$colour:s=320x180" -frames:v 1 "$@" "$file"
}
still orange.tiff '#FF8000' -pix_fmt rgb48le -c:v tiff
still teal.webp '#00C0C0' -c:v libwebp -lossless 1
still violet.tga '#8040C0' -c:v targa
still indigo.png '#3040B0'
heif-enc -q 95 indigo.png -o indigo.heic >/dev/null
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "color=c=#C02040:s=160x180,format=rgba[a];color=c=#20C040@0:s=160x180,format=rgba[b];[a][b]hstack" \
    -frames:v 1 half.png
heif-enc -q 95 half.png -o half.heic >/dev/null
rm -f pipe.png && mkfifo pipe.png
printf '%s' "$WORK" >work-folder.txt
