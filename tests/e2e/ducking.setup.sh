# The target: a looping 440 Hz sine at -20 dBFS (peak); the trigger: a
# looping 3 kHz sine at -6 dBFS, played and paused by the script as the
# microphone's bursts. Stereo, 48 kHz; the work folder for the inputs' paths.
# 30 s long, so that neither loops within the run: on a loaded machine a
# loop whose next pass is read late leaves a gap in the judge's windows.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*440*t):s=48000:d=30" \
    -c:a pcm_s24le tone.wav
"$FFMPEG" -nostdin -v error -f lavfi -i "aevalsrc=0.5*sin(2*PI*3000*t)|0.5*sin(2*PI*3000*t):s=48000:d=30" \
    -c:a pcm_s24le mic.wav
printf '%s' "$WORK" >work-folder.txt
