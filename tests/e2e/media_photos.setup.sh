# Five pictures of known colours in photos/, a large noisy JPEG in large/
# (slow to decode) beside 40,000 names that sort after it (slow to list),
# and where the work folder is. The pictures are encoded while the names
# are made: one is the encoder's time, the other the file system's.
set -e
mkdir -p photos large
(
    i=0
    for colour in FF0000 00FF00 0000FF FFFF00 FFFFFF; do
        i=$((i + 1))
        "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=#$colour:s=320x180" -frames:v 1 "photos/p$i.png"
    done
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=c=gray:s=6000x4000,noise=alls=80:allf=u" -frames:v 1 -q:v 2 large/noise.jpg
) &
pictures=$!
(cd large && seq -f "z%05g.png" 1 40000 | xargs touch)
wait "$pictures"
printf '%s' "$WORK" >work-folder.txt
