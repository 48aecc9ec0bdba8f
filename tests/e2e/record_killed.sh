#!/bin/bash
# Recordings whose program is killed: for every container the recorders
# offer, runs kavren <program> in <work>/<take> with record_killed/start.js,
# kills it with SIGKILL 3 s after the start and judges each file from
# outside: ffprobe opens it, ffmpeg decodes it without an error, and it
# holds at least 2 s of pictures (the WAV file 2 s of sound), and the
# duration it states, if any, lies within 1 s of its packets' (a length
# guessed from the size of a file that states none counts as stated). A
# killed MP4 or MOV ends its pictures and its sound within 0.1 s of each
# other, and a killed Matroska file states its length within 0.1 s. The
# tail cut by the kill may be reported damaged; what comes before it must
# decode.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/killed_take.sh"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "record_killed: $*" >&2; failures=$((failures + 1)); }

# One reading of the file's streams and packets: "<first video stream's
# frame rate or none> <the end of its last packet> <the end of its pictures>
# <the end of its sound>", in seconds (none for a kind it has not).
streams_and_packets() {
    "$FFPROBE" -v error -show_entries stream=index,codec_type,r_frame_rate:packet=stream_index,pts_time,duration_time \
        -of csv "$1" |
        awk -F, '$1 == "stream" { kind[$2] = $3; if ($3 == "video" && rate == "") rate = $4 }
            $1 == "packet" && $3 != "N/A" {
                end = $3 + ($4 == "N/A" ? 0 : $4); if (end > best) best = end
                if (!($2 in last) || end > last[$2]) last[$2] = end
            }
            END {
                for (i in last) { k = kind[i]; if (!(k in kindEnd) || last[i] > kindEnd[k]) kindEnd[k] = last[i] }
                printf "%s %.3f %s %s\n", rate == "" ? "none" : rate, best,
                    ("video" in kindEnd) ? sprintf("%.3f", kindEnd["video"]) : "none",
                    ("audio" in kindEnd) ? sprintf("%.3f", kindEnd["audio"]) : "none"
            }'
}

# One take: its name, then the recorders' JSON, then "wav" for the WAV recording.
takes=(
    'mp4|[{"format":"MP4","filename":"h264"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"ProRes","filename":"prores"}]|'
    'hevc|[{"format":"MP4","profile":"HEVCMain","filename":"hevc"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"VC-3","filename":"vc3"}]|wav'
    'wmv|[{"format":"WMV","wmvCodec":"WMV2","filename":"wmv"},{"enabled":true,"format":"AVI","aviCodec":"MJPEG Encoder DMO","filename":"mjpeg"}]|'
    'mkv|[{"format":"AVI","aviCodec":"YUV 4:2:2 Uncompressed","aviFormat":"MKV","filename":"yuv"},{"enabled":true,"format":"FFMPEG","filename":"mpegts"}]|'
    'mpg|[{"format":"FFMPEG","ffmpegFormat":"Program Stream (mpg)","filename":"mpg"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"MP4 x264 AAC","filename":"x264"}]|'
)

# The seconds of decoded pictures at <rate> (of sound for a file without
# pictures, rate "none").
decoded_seconds() {
    local file=$1 notes=$2 rate=$3
    if [ "$rate" != none ]; then
        local frames
        "$FFMPEG" -nostdin -v error -i "$file" -map 0:v:0 -f framecrc "$notes.frames.txt" 2>"$notes.decode.txt" || return 1
        frames=$(grep -c '^0,' "$notes.frames.txt")
        awk -v n="$frames" -v r="$rate" 'BEGIN { split(r, f, "/"); printf "%.2f\n", n * f[2] / f[1] }'
    else
        local bytes
        "$FFMPEG" -nostdin -v error -i "$file" -map 0:a:0 -ac 1 -ar 48000 -f s16le "$notes.pcm" 2>"$notes.decode.txt" ||
            return 1
        bytes=$(stat -c %s "$notes.pcm")
        awk -v n="$bytes" 'BEGIN { printf "%.2f\n", n / 96000 }'
    fi
}

run_take() {
    local name=$1 recorders=$2 wav=$3 dir=$work/$1
    mkdir -p "$dir"
    printf '{"recorders": %s, "wav": %s}' "$recorders" "$([ "$wav" = wav ] && echo true || echo false)" >"$dir/take.json"
    kill_take "$kavren" "$dir" "$here/record_killed/start.js" 3 || { fail "$name: the take did not run"; return; }
    shopt -s nullglob
    local files=("$dir"/rec/*)
    shopt -u nullglob
    local want=$(( $(grep -o '"filename"' <<<"$recorders" | wc -l) + ($([ "$wav" = wav ] && echo 1 || echo 0)) ))
    [ "${#files[@]}" = "$want" ] || fail "$name: want $want files, found ${#files[@]}: ${files[*]##*/}"
    local file
    for file in "${files[@]}"; do
        local short=${file#"$work"/} notes=$dir/judge-${file##*/}
        local size
        size=$(stat -c %s "$file")
        # Its container and stated duration in one reading, as "name|duration".
        "$FFPROBE" -v error -show_entries format=format_name,duration -of compact=p=0:nk=1 "$file" \
            >"$notes.probe.txt" 2>"$notes.probe-errors.txt" ||
            { fail "$short ($size bytes): ffprobe cannot open it: $(cat "$notes.probe-errors.txt" "$notes.probe.txt" | head -c 300)"
              continue; }
        local format stated
        IFS='|' read -r format stated <"$notes.probe.txt"
        local rate content pictures sound seconds
        read -r rate content pictures sound < <(streams_and_packets "$file")
        seconds=$(decoded_seconds "$file" "$notes" "$rate") ||
            { fail "$short ($size bytes): ffmpeg does not decode it: $(head -c 300 "$notes.decode.txt")"; continue; }
        echo "$short: $format, $size bytes, $seconds s decoded, $content s of packets" \
            "(pictures to $pictures s, sound to $sound s), states $stated s"
        awk -v s="$seconds" 'BEGIN { exit !(s >= 2.0) }' || fail "$short: only $seconds s of pictures"
        [ "$stated" = N/A ] || awk -v s="$stated" -v c="$content" 'BEGIN { d = s - c; exit !(d <= 1 && d >= -1) }' ||
            fail "$short: states $stated s for $content s of packets"
        case "$format" in
        mov,mp4*)
            [ "$pictures" = none ] || [ "$sound" = none ] ||
                awk -v p="$pictures" -v s="$sound" 'BEGIN { d = p - s; exit !(d <= 0.1 && d >= -0.1) }' ||
                fail "$short: its pictures end at $pictures s, its sound at $sound s"
            ;;
        matroska*)
            awk -v s="$stated" -v c="$content" 'BEGIN { d = s - c; exit !(d <= 0.1 && d >= -0.1) }' ||
                fail "$short: states $stated s for $content s of packets"
            ;;
        esac
    done
}

for take in "${takes[@]}"; do
    IFS='|' read -r name recorders wav <<<"$take"
    run_take "$name" "$recorders" "$wav"
done
[ "$failures" = 0 ] && echo "killed recordings ok"
exit $((failures > 0))
