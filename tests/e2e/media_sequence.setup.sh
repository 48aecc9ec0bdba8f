# 60 pictures whose red channel is 4 x the frame number, in seq/.
set -e
mkdir -p seq
for i in $(seq 0 59); do
    printf -v hex '%02X' $((4 * i))
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#${hex}0000:s=64x36" -frames:v 1 "$(printf 'seq/f%02d.png' "$i")"
done
printf '%s' "$WORK" >work-folder.txt
