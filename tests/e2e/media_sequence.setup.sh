# 60 pictures whose red channel is 4 x the frame number, in seq/ (one
# ffmpeg run: the frame number drives the colour).
set -e
mkdir -p seq
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=black:s=64x36:r=1:d=60,format=rgb24,geq=r='4*N':g=0:b=0" \
    -frames:v 60 -start_number 0 -pix_fmt rgb24 "seq/f%02d.png"
printf '%s' "$WORK" >work-folder.txt
