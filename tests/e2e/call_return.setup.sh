# For call_return.js: a looping 440 Hz sine at -12 dBFS (peak), stereo, for
# the master; and where the work folder is (the input's path is absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "aevalsrc=0.251189*sin(2*PI*440*t)|0.251189*sin(2*PI*440*t):s=48000:d=4" -c:a pcm_s24le tone-440.wav
printf '%s' "$WORK" >work-folder.txt
