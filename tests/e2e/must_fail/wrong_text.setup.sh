set -e
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=white:s=200x40 -frames:v 1 \
    -vf "drawtext=fontfile=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf:text=Hello:fontsize=24:x=10:y=8" \
    hello.png
printf '{"a": 1}' >facts.json
