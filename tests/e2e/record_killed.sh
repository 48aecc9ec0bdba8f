#!/bin/bash
# Recordings whose program is killed: for every container the recorders
# offer, runs kavren <program> in <work>/<take> with record_killed/start.js,
# kills it with SIGKILL 6 s after the start and judges each file from
# outside with ffprobe, ffmpeg and mediainfo: it opens, decodes without an
# error and holds at least 5 s of pictures (the WAV file 5 s of sound): less
# than a second lost, as the README promises while the encoder keeps up; one
# whose output the log told fell behind ("encoding falls behind") at least
# 4 s, what the README says such a take may lose. The duration it states, if
# any, lies within 1 s of its packets' for ffprobe and mediainfo alike (a
# length guessed from the size of a file that states none counts as
# stated). A killed MP4 or MOV ends its pictures and its sound within 0.1 s
# of each other; a killed Matroska or MXF file states its length within
# 0.1 s (an MXF file for both readers), and a killed WAV file's header
# claims the sound it holds within 0.2 s, never more (not 4 GB, as a
# header left to its trailer would). The programme is a still picture: the
# last picture of an intra codec (ProRes, VC-3, MJPEG, uncompressed)
# decodes as the one before it. The tail cut by the kill may be reported
# damaged; what comes before it must decode.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/killed_take.sh"
. "$here/killed_judge.sh"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
command -v mediainfo >/dev/null || { echo "record_killed: no mediainfo (scripts/debian-test-packages.txt)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "record_killed: $*" >&2; failures=$((failures + 1)); }

# One take: its name, then the recorders' JSON, then "wav" for the WAV recording.
takes=(
    'mp4|[{"format":"MP4","filename":"h264"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"ProRes","filename":"prores"}]|'
    'hevc|[{"format":"MP4","profile":"HEVCMain","filename":"hevc"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"VC-3","filename":"vc3"}]|wav'
    'wmv|[{"format":"WMV","wmvCodec":"WMV2","filename":"wmv"},{"enabled":true,"format":"AVI","aviCodec":"MJPEG Encoder DMO","filename":"mjpeg"}]|'
    'mkv|[{"format":"AVI","aviCodec":"YUV 4:2:2 Uncompressed","aviFormat":"MKV","filename":"yuv"},{"enabled":true,"format":"FFMPEG","filename":"mpegts"}]|'
    'mpg|[{"format":"FFMPEG","ffmpegFormat":"Program Stream (mpg)","filename":"mpg"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"MP4 x264 AAC","filename":"x264"}]|'
)

# For an intra codec, whether the last two decoded pictures are alike (the
# programme is a still picture): a last packet cut by the kill that still
# reaches the decoder shows as another picture. Other codecs pass.
last_pictures_alike() {
    local file=$1 notes=$2 codec
    codec=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 "$file")
    case "$codec" in
    prores | dnxhd | mjpeg | rawvideo) ;;
    *) return 0 ;;
    esac
    local -a last
    mapfile -t last < <(grep '^0,' "$notes.frames.txt" | tail -2 | awk -F, '{ gsub(/ /, "", $NF); print $NF }')
    echo "${file##*/}: last pictures ${last[*]}"
    [ "${#last[@]}" = 2 ] && [ "${last[0]}" = "${last[1]}" ]
}

run_take() {
    local name=$1 recorders=$2 wav=$3 dir=$work/$1
    mkdir -p "$dir"
    printf '{"recorders": %s, "wav": %s, "still": "%s"}' "$recorders" "$([ "$wav" = wav ] && echo true || echo false)" \
        "$dir/still.png" >"$dir/take.json"
    # Noise, so that every picture of an intra codec is a large packet.
    "$FFMPEG" -nostdin -v error -f lavfi -i "nullsrc=s=640x360,geq=lum='random(1)*255':cb=128:cr=128" \
        -frames:v 1 "$dir/still.png" || { fail "$name: no still picture"; return; }
    kill_take "$kavren" "$dir" "$here/record_killed/start.js" 6 || { fail "$name: the take did not run"; return; }
    shopt -s nullglob
    local files=("$dir"/rec/*)
    shopt -u nullglob
    local -a names
    mapfile -t names < <(grep -o '"filename":"[^"]*"' <<<"$recorders" | cut -d'"' -f4)
    local want=$(( ${#names[@]} + ($([ "$wav" = wav ] && echo 1 || echo 0)) ))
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
        local rate content pictures sound first packets seconds
        read -r rate content pictures sound first packets < <(streams_and_packets "$file")
        seconds=$(decoded_seconds "$file" "$notes" "$rate" "$first" "$pictures" "$packets") ||
            { fail "$short ($size bytes): ffmpeg does not decode it: $(head -c 300 "$notes.decode.txt")"; continue; }
        echo "$short: $format, $size bytes, $seconds held, $content s of packets" \
            "(pictures to $pictures s, sound to $sound s), states $stated s"
        # Its output: Recording for the first recorder's file, Recording 2 for
        # the second's (a WAV file, which no video encoder holds up, has none).
        local base=${file##*/} output="" least=5.0 behind="" i
        for i in "${!names[@]}"; do
            [ "$rate" != none ] && [ "${names[$i]}" = "${base%.*}" ] && output="Recording$( ((i > 0)) && echo " $((i + 1))")"
        done
        [ -n "$output" ] && grep -F "[outputs] $output: " "$dir/output.txt" | grep -q " encoding falls behind: " &&
            least=4.0 behind=" (its encoder fell behind)"
        awk -v s="${seconds%% *}" -v least="$least" 'BEGIN { exit !(s >= least) }' ||
            fail "$short: only $seconds of a take killed after 6 s$behind"
        local told
        # mediainfo's 0 shows the reader no duration.
        told=$(mediainfo --Inform="General;%Duration%" "$file" | awk 'NF && $1 > 0 { printf "%.3f", $1 / 1000 }')
        echo "$short: mediainfo states ${told:-no} duration"
        [ "$stated" = N/A ] || awk -v s="$stated" -v c="$content" 'BEGIN { d = s - c; exit !(d <= 1 && d >= -1) }' ||
            fail "$short: states $stated s for $content s of packets"
        [ -z "$told" ] || awk -v s="$told" -v c="$content" 'BEGIN { d = s - c; exit !(d <= 1 && d >= -1) }' ||
            fail "$short: mediainfo states $told s for $content s of packets"
        last_pictures_alike "$file" "$notes" || fail "$short: its last picture is not the still picture before it"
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
        wav)
            # Its format and 'data' chunks as a reader walks them: the
            # seconds the header claims, and those the file holds after it.
            local claimed held_wav
            read -r claimed held_wav < <(python3 -c 'import os, struct, sys
f = open(sys.argv[1], "rb"); f.seek(12); rate = None
while True:
    head = f.read(8)
    if len(head) < 8: break
    code, size = head[:4], struct.unpack("<I", head[4:])[0]
    if code == b"fmt ":
        fmt = f.read(size); rate = struct.unpack("<I", fmt[8:12])[0]; size = 0
    if code == b"data":
        print("%.3f %.3f" % (size / rate, (os.path.getsize(sys.argv[1]) - f.tell()) / rate)); break
    f.seek(size + (size & 1), 1)' "$file")
            echo "$short: its header claims ${claimed:-no} s, it holds ${held_wav:-no} s"
            awk -v s="${claimed:-none}" -v h="${held_wav:-none}" 'BEGIN { d = h - s; exit !(s != "none" && d >= 0 && d <= 0.2) }' ||
                fail "$short: its header claims ${claimed:-no} s of the ${held_wav:-no} s it holds"
            ;;
        mxf)
            for reading in "ffprobe $stated" "mediainfo ${told:-N/A}"; do
                set -- $reading
                awk -v s="$2" -v c="$content" 'BEGIN { d = c - s; exit !(s != "N/A" && d >= -0.1 && d <= 0.1) }' ||
                    fail "$short: $1 states $2 s for $content s of packets"
            done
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
