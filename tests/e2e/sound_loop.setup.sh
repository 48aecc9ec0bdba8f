# One second of a 441 Hz sine at -20 dBFS (peak): a whole number of cycles,
# so the file's own loop is seamless, and no whole number in a block of the
# mix (4.41 cycles in 10 ms), so a block lost or repeated shows as a click.
# Stereo, 48 kHz; the work folder for the input's path.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "aevalsrc=0.1*sin(2*PI*441*t)|0.1*sin(2*PI*441*t):s=48000:d=1" \
    -c:a pcm_s24le tone.wav
printf '%s' "$WORK" >work-folder.txt
