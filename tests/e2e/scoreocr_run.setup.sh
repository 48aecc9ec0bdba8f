# A scoreboard clip, drawn by ffmpeg: a DSEG7 clock counting down from
# 05:00 for 30 s (a loaded machine reads seldom: the clock must still move
# when the reader gets round to it), a Roboto home score turning 2 -> 3 at
# 3 s, and a heading the reader checks the board by; a title for the home
# score. And where the work folder is.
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
"$FFMPEG" -nostdin -v error -f lavfi -i color=c=0x101828:s=640x360:r=25 -t 30 \
    -filter_script:v board.filter -c:v libx264 -pix_fmt yuv420p board.mp4
# A title of two text layers the script binds to the reader's data source
# column "Home": "Home" pushed from the source, "Label" pulling it.
titles="$WORK/home/Documents/KavrenStorage/Titles"
mkdir -p "$titles"
cat >"$titles/home.kavrtitle" <<'TITLE'
{"format": "Kavren-title", "id": "e2e-ocr-home", "name": "Home score", "width": 1920, "height": 1080,
 "layers": [
  {"type": "text", "name": "Home", "x": 160, "y": 240, "w": 1600, "h": 240, "text": "-", "size": 160,
   "colour": "#FFFFFF", "weight": "700", "align": "left", "valign": "middle", "animation": "None"},
  {"type": "text", "name": "Label", "x": 160, "y": 640, "w": 1600, "h": 200, "text": "HOME", "size": 120,
   "colour": "#FFFFFF", "weight": "700", "align": "left", "valign": "middle", "animation": "None"}
 ]}
TITLE
