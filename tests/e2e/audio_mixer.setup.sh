# Two looping sines at -12 dBFS (peak), stereo: "Tone A" 1 kHz and "Tone B"
# 440 Hz; and where the work folder is (the inputs' paths are absolute).
set -e
for tone in "a 1000" "b 440"; do
    read -r name freq <<<"$tone"
    "$FFMPEG" -nostdin -v error -f lavfi \
        -i "aevalsrc=0.251189*sin(2*PI*$freq*t)|0.251189*sin(2*PI*$freq*t):s=48000:d=4" -c:a pcm_s24le "tone-$name.wav"
done
printf '%s' "$WORK" >work-folder.txt
