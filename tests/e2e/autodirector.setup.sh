# Two microphones as WAV files (1 kHz at -6 dBFS): A speaks from 0 to 1.5 s,
# B from 2.5 to 4 s, then both are silent up to 8 s; the work folder for the
# inputs' paths.
set -e
for mic in "a 0 1.5" "b 2.5 4"; do
    read -r name from to <<<"$mic"
    "$FFMPEG" -nostdin -v error -f lavfi \
        -i "aevalsrc=if(between(t\,$from\,$to)\,0.5*sin(2*PI*1000*t)\,0)|if(between(t\,$from\,$to)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=8" \
        -c:a pcm_s16le "mic-$name.wav"
done
printf '%s' "$WORK" >work-folder.txt
