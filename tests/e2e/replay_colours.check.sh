#!/bin/bash
# Every export of replay_colours.js decodes in ffmpeg, with what its stream
# says of itself, to the colour of its camera's recording (ffmpeg's own
# decoding of session/cam<N>.mjpg, whose pictures say what they are) within
# 3 levels a channel; and the recording itself holds its camera's colour
# (the Colour inputs' red and #4070A0 as the program shows them, within 4).
# Each stream names its range and colour space (ffprobe).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "replay_colours: $*" >&2; failures=$((failures + 1)); }
# The centre pixel of the picture half a second in, as "R G B".
centre() {
    "$FFMPEG" -nostdin -v error "$@" -vf "select=gte(n\,12),crop=2:2:319:179,scale=1:1" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | awk '{print $1, $2, $3}'
}
near() { # "R G B" "R G B" limit
    awk -v a="$1" -v b="$2" -v l="$3" 'BEGIN { split(a, x, " "); split(b, y, " ");
        for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > l || x[i] == "") exit 1 } }'
}
wanted=("254 0 0" "64 112 160")
for camera in 0 1; do
    recorded=$(centre -f mjpeg -i "session/cam$((camera + 1)).mjpg")
    echo "camera $camera: the recording decodes to $recorded"
    near "$recorded" "${wanted[$camera]}" 4 || fail "camera $camera's recording is $recorded, not ${wanted[$camera]}"
    reference[$camera]=$recorded
done
files=0
while read -r _ camera file; do
    files=$((files + 1))
    [ -s "$file" ] || { fail "no file $file"; continue; }
    shown=$(centre -i "$file")
    facts=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name,color_range,color_space \
        -of default=nw=1 "$file" | tr '\n' ' ')
    echo "$file: $shown ($facts)"
    near "$shown" "${reference[$camera]}" 3 || fail "$file decodes to $shown, the recording to ${reference[$camera]}"
    [[ " $facts" == *" color_range=tv "* ]] || fail "$file does not say it is limited range: $facts"
    [[ " $facts" == *" color_space=unknown "* ]] && fail "$file names no colour space: $facts"
done < <(grep -o 'replay-colour [0-9] .*' output.txt)
[ "$files" = 5 ] || fail "$files exports logged, not 5"
[ "$failures" = 0 ] || exit 1
echo "replay_colours: every export decodes to its recording's colours"
