# A looping sine for the inputs of mixer_bus_strips.js, and where the work
# folder is (the inputs' paths are absolute).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "sine=f=440:d=4" -ac 2 -ar 48000 -c:a pcm_s16le tone.wav
printf '%s' "$WORK" >work-folder.txt
