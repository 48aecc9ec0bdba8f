# A scoreboard clip, drawn by ffmpeg: a DSEG7 clock counting down from
# 05:00, a Roboto home score turning 2 -> 3 at 3 s, and a heading the
# reader checks the board by. And where the work folder is.
set -e
printf '%s' "$WORK" >work-folder.txt
DSEG=/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf
ROBOTO=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
DEJAVU=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cat >board.filter <<FILTER
drawtext=fontfile=$DSEG:fontsize=72:fontcolor=0xF0F0F0:x=(w-text_w)/2:y=40:text='%{eif\:(300-t)/60\:d\:2}\:%{eif\:mod(300-t\,60)\:d\:2}',
drawtext=fontfile=$ROBOTO:fontsize=100:fontcolor=white:x=60:y=170:text='2':enable='lt(t\,3)',
drawtext=fontfile=$ROBOTO:fontsize=100:fontcolor=white:x=60:y=170:text='3':enable='gte(t\,3)',
drawtext=fontfile=$DEJAVU:fontsize=36:fontcolor=white:x=(w-text_w)/2:y=310:text='SCOREBOARD'
FILTER
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=0x101828:s=640x360:r=25 -t 8 \
    -filter_script:v board.filter -c:v libx264 -pix_fmt yuv420p board.mp4
