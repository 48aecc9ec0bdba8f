# Sourced by the scripts that judge the files of killed takes (FFPROBE
# and FFMPEG name the programs):
#   streams_and_packets <file>     one reading of its streams and packets
#   decoded_seconds <file> <notes> <rate> <from> <to> <packets>
#                                  the seconds it holds, once it decodes
# One reading of the file's streams and packets: "<first video stream's
# frame rate or none> <the end of its last packet> <the end of its pictures>
# <the end of its sound> <the start of its pictures> <its picture
# packets>", in seconds (none for a kind it has not).
streams_and_packets() {
    "$FFPROBE" -v error -show_entries stream=index,codec_type,r_frame_rate:packet=stream_index,pts_time,duration_time \
        -of csv "$1" |
        awk -F, '$1 == "stream" { kind[$2] = $3; if ($3 == "video" && rate == "") { rate = $4; video = $2 } }
            $1 == "packet" && $3 != "N/A" {
                end = $3 + ($4 == "N/A" ? 0 : $4); if (end > best) best = end
                if (!($2 in last) || end > last[$2]) last[$2] = end
                if ($2 == video) { ++pictures; if (start == "" || $3 < start) start = $3 }
            }
            END {
                for (i in last) { k = kind[i]; if (!(k in kindEnd) || last[i] > kindEnd[k]) kindEnd[k] = last[i] }
                printf "%s %.3f %s %s %s %d\n", rate == "" ? "none" : rate, best,
                    ("video" in kindEnd) ? sprintf("%.3f", kindEnd["video"]) : "none",
                    ("audio" in kindEnd) ? sprintf("%.3f", kindEnd["audio"]) : "none",
                    start == "" ? "none" : sprintf("%.3f", start), pictures
            }'
}

# The seconds of pictures held, from the first to the end of the last
# (<from> and <to>), once every one of its <packets> decodes but the last,
# which the kill may cut (of sound for a file without pictures, rate
# "none"). Frames an encoder that fell behind left out are gaps the file
# tells (a picture stands longer), not a loss at the end.
decoded_seconds() {
    local file=$1 notes=$2 rate=$3 from=$4 to=$5 packets=$6
    if [ "$rate" != none ]; then
        local frames
        "$FFMPEG" -nostdin -v error -i "$file" -map 0:v:0 -f framecrc "$notes.frames.txt" 2>"$notes.decode.txt" || return 1
        frames=$(grep -c '^0,' "$notes.frames.txt")
        ((frames + 1 >= packets)) || { echo "$frames of $packets pictures decode" >"$notes.decode.txt"; return 1; }
        awk -v n="$frames" -v from="$from" -v to="$to" -v r="$rate" \
            'BEGIN { split(r, f, "/"); printf "%.2f s (%d pictures decode, %.2f s of frames)\n", to - from, n, n * f[2] / f[1] }'
    else
        local bytes
        "$FFMPEG" -nostdin -v error -i "$file" -map 0:a:0 -ac 1 -ar 48000 -f s16le "$notes.pcm" 2>"$notes.decode.txt" ||
            return 1
        bytes=$(stat -c %s "$notes.pcm")
        awk -v n="$bytes" 'BEGIN { printf "%.2f s\n", n / 96000 }'
    fi
}

