# A one-slide deck (grey page from the stand-in soffice in bin/) whose slide
# holds an embedded clip of ffmpeg's test pattern with a 1 kHz tone, in the
# middle half of the slide.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../presentation/tools
mkdir -p bin decks
cp "$tools/fake_soffice" bin/soffice
/usr/bin/python3 "$tools/make_pdf.py" bin/slides.pdf 808080
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc=size=320x180:rate=25:duration=20" \
    -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=20" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 128k -shortest decks/clip.mp4
/usr/bin/python3 "$tools/make_deck.py" decks/video.pptx \
    '{"slides": [{"colour": "808080", "video": {"file": "decks/clip.mp4", "rect": [3048000, 1714500, 6096000, 3429000], "loop": true}}]}'
printf '%s' "$WORK" >work-folder.txt
