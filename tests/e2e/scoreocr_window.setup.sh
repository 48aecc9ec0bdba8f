# A still scoreboard clock "12:34" in DSEG7, drawn by ffmpeg, for the
# Scoreboard OCR window to draw its regions on; and where the work folder is.
set -e
printf '%s' "$WORK" >work-folder.txt
DSEG=/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=0x101828:s=640x360:r=10 -t 30 \
    -vf "drawtext=fontfile=$DSEG:fontsize=96:fontcolor=0xF0F0F0:x=(w-text_w)/2:y=(h-text_h)/2:text='12\:34'" \
    -c:v libx264 -pix_fmt yuv420p clock.mp4
