# A short stereo tone for the shows' audio files, a still, and where the
# work folder is (the inputs' paths are absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "aevalsrc=0.25*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):s=48000:d=2" \
    -c:a pcm_s16le tone.wav
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=0x3366CC:s=320x180" -frames:v 1 still.png
printf '%s' "$WORK" >work-folder.txt
