# Stills in the formats the picture lists offer, made by ffmpeg: a 16-bit
# TIFF, a lossless WebP and a TGA, each one colour; and where the work
# folder is.
set -e
still() { # file colour [ffmpeg output options...]
    local file=$1 colour=$2
    shift 2
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=$colour:s=320x180" -frames:v 1 "$@" "$file"
}
still orange.tiff '#FF8000' -pix_fmt rgb48le -c:v tiff
still teal.webp '#00C0C0' -c:v libwebp -lossless 1
still violet.tga '#8040C0' -c:v targa
printf '%s' "$WORK" >work-folder.txt
