# The files the Add Input dialog is given: a clip with an upper-case suffix,
# a song, a coloured photo with an upper-case suffix, and an M3U8 play list
# with a byte-order mark, CR LF line ends, a tag, a blank line, a relative
# line into a sub-folder and an address; and where the work folder is.
set -e
mkdir -p media/sub
"$FFMPEG" -nostdin -v error -f lavfi -i "color=green:s=320x180:r=25:d=1" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p media/clip.MOV
"$FFMPEG" -nostdin -v error -f lavfi -i "color=blue:s=320x180:r=25:d=1" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p media/sub/second.mov
"$FFMPEG" -nostdin -v error -f lavfi -i "sine=f=440:r=48000:d=1" -c:a libmp3lame media/song.mp3
"$FFMPEG" -nostdin -v error -f lavfi -i "color=0x2060C0:s=320x180" -frames:v 1 media/photo.PNG
printf '\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,Clip\r\nclip.MOV\r\n\r\n  \r\nsub/second.mov\r\nhttp://127.0.0.1:9/live.ts\r\n' \
    >media/play.M3U8
printf '%s' "$WORK" >work-folder.txt
