#!/bin/bash
# Judges of streamed media for the stream_* check scripts (sourced; FFMPEG and
# FFPROBE set). Each prints what failed and returns non-zero.

. "$(dirname "${BASH_SOURCE[0]}")/stream_rate.sh"

# codec names of the first video and audio streams, and the rate the video
# was encoded at (stream_rate.sh)
stream_codecs() { # file video audio rate
    local v a r
    v=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$1" | grep -m1 .)
    a=$("$FFPROBE" -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$1" | grep -m1 .)
    r=$(stream_rate "$1")
    [ "$v" = "$2" ] && [ "$a" = "$3" ] && { [ -z "${4:-}" ] || [ "$r" = "$4" ]; } && return 0
    echo "$1: video $v, audio $a, rate $r (expected $2, $3, ${4:-any})"
    return 1
}

# the first video packet is a keyframe at pts within `limit` seconds of 0; dts never goes back
stream_timeline() { # file limit
    "$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time,dts_time,flags -of csv=p=0 "$1" |
        awk -F, -v limit="$2" -v file="$1" '
            NR == 1 { if ($3 !~ /K/) { print file ": the first video packet is no keyframe"; bad = 1 }
                      if ($1 + 0 > limit + 0) { print file ": starts at " $1 " s"; bad = 1 } }
            NR > 1 && $2 + 0 < last { print file ": dts goes back at packet " NR; bad = 1 }
            { last = $2 + 0 }
            END { if (NR < 10) { print file ": only " NR " video packets"; bad = 1 } exit bad }'
}

# the colour of a pixel of the frame at `at` seconds, within `tolerance`
stream_pixel() { # file at x y r g b tolerance
    local bytes r g b
    bytes=$("$FFMPEG" -nostdin -v error -ss "$2" -i "$1" -vf "format=rgb24,crop=1:1:$3:$4" -frames:v 1 -f rawvideo - |
        od -An -tu1)
    read -r r g b <<<"$bytes"
    if [ -z "$r" ] || ((r < $5 - $8 || r > $5 + $8 || g < $6 - $8 || g > $6 + $8 || b < $7 - $8 || b > $7 + $8)); then
        echo "$1: pixel $3,$4 at $2 s is ${r:-none} ${g:-} ${b:-} (expected $5 $6 $7)"
        return 1
    fi
}

# the text appears in none of the files
no_secret() { # text file...
    local text=$1 found=0
    shift
    for file in "$@"; do
        if [ -f "$file" ] && grep -qF -- "$text" "$file"; then
            echo "the secret appears in $file"
            found=1
        fi
    done
    return $found
}
