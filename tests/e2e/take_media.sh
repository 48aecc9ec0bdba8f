# Sourced by the set-ups of the recordings under load:
#   flash_beep_clip <size> <seconds>   flash_beep.mp4: a black clip at 25 fps
#       with a white flash and a 1 kHz beep (three frames long) at the start
#       of every second
#   overlay_clips <size> [<hue>…]       overlay0/120/240.mp4 (overlay<hue>.mp4
#       for each hue given): moving 4.6 s clips of other hues
flash_beep_clip() {
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=$1:r=25:d=$2,drawbox=c=white:t=fill:enable='lt(mod(t,1),0.12)'" \
        -f lavfi -i "aevalsrc=if(lt(mod(t\,1)\,0.12)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=$2:c=stereo" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 192k flash_beep.mp4
}

overlay_clips() {
    local size=$1 hue hues=("${@:2}")
    [ "${#hues[@]}" -gt 0 ] || hues=(0 120 240)
    for hue in "${hues[@]}"; do
        "$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=$size:r=25:d=4.6,hue=h=$hue,eq=brightness=-0.3" \
            -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 "overlay$hue.mp4"
    done
}
