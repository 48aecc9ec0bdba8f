# Scoreboard pictures drawn by ffmpeg's drawtext, outside the program: DSEG7
# clock faces both ways round, a point and a minus, a printed Roboto figure,
# and team names in Latin and Cyrillic (DejaVu Sans Bold, 64 px).
set -e
DSEG=/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf
ROBOTO=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
DEJAVU=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
draw() { # out.png size background colour font px text
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=$3:s=$2" -frames:v 1 \
        -vf "drawtext=fontfile=$5:fontsize=$6:fontcolor=$4:text='$7':x=(w-text_w)/2:y=(h-text_h)/2" "$1"
}
draw clock_light.png 400x120 0x101018 0xF0F0F0 "$DSEG" 80 '12\:34'
draw clock_dark.png 400x120 0xE8E8E0 0x181818 "$DSEG" 80 '12\:34'
draw point.png 300x120 0x000000 0xFF3020 "$DSEG" 80 '8.5'
draw minus.png 300x120 0x000000 0x30FF30 "$DSEG" 80 '-5'
draw printed.png 160x120 0x102040 0xFFFFFF "$ROBOTO" 80 '3'
draw latin.png 420x110 0xFFFFFF 0x000000 "$DEJAVU" 64 'EAGLES'
draw cyrillic.png 460x110 0x102060 0xFFFFFF "$DEJAVU" 64 'СПАРТАК'
# A pipe nobody writes, named as a picture.
mkfifo pipe.png
# English language data only, for the run that lacks Russian.
mkdir -p tessdata-eng
ln -sf /usr/share/tesseract-ocr/5/tessdata/eng.traineddata tessdata-eng/eng.traineddata
