# The input's sound: 20 s of six channels, silent but for a 1 kHz sine at
# -20 dBFS (peak) on channel 3; and where the work folder is.
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0|0|0.1*sin(2*PI*1000*t)|0|0|0:c=5.1:s=48000:d=20" -c:a pcm_s24le six.wav
printf '%s' "$WORK" >work-folder.txt
