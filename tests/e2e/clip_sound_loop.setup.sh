# For clip_sound_loop.js: a clip of one second, 25 pictures at 25 a second,
# picture N flat grey at luma 16 + 8 N (so a decoded frame says which it
# shows), and the 441 Hz sine of sound_loop.setup.sh as 48,000 samples of
# PCM, so the sound ends with the last picture's span and neither pads the
# other.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=320x180:r=25:d=1" \
    -f lavfi -i "aevalsrc=0.1*sin(2*PI*441*t)|0.1*sin(2*PI*441*t):s=48000:d=1" \
    -vf "format=yuv420p,geq=lum='16+8*N':cb=128:cr=128" \
    -c:v libx264 -preset ultrafast -qp 10 -g 25 -bf 0 -c:a pcm_s16le clip.mkv
printf '%s' "$WORK" >work-folder.txt
