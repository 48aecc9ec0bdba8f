# The input's sound: 4 s of a 1 kHz sine at -12 dBFS (peak), stereo, which
# the input loops; and where the work folder is (the input's path is absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.251189*sin(2*PI*1000*t)|0.251189*sin(2*PI*1000*t):s=48000:d=4" -c:a pcm_s24le tone.wav
printf '%s' "$WORK" >work-folder.txt
