#!/bin/bash
# Takes of every container whose program is killed beside a CPU hog: runs
# kavren <program> in <work>/<take> with record_killed/start.js on
# two processors (taskset) with a busy thread of stress-ng on each, as
# another account when run as root (uid 4242: the program's threads then
# get no more of a busy processor than the hog's, as for any operator),
# and kills it with SIGKILL 20 s into a take of two recordings of a moving
# show at 720p50, more than the renderer and the encoders can do there.
# Each file of MP4, MOV, MKV, AVI, MXF and MPEG-TS is judged from outside
# with ffprobe, ffmpeg and mediainfo: it opens, decodes but for the last
# packet the kill may cut, and its pictures and its sound each reach 19 s:
# all but the take's last second. What it states of its length lies within
# 1 s of its packets for both readers, and an AVI states its length and
# its frames to both. The files of a take that passed are removed (they
# take 400 MB).
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/killed_take.sh"
. "$here/killed_judge.sh"
. "$here/two_cores.sh"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
. "$here/take_media.sh"
for tool in mediainfo stress-ng; do
    command -v "$tool" >/dev/null || { echo "record_killed_loaded: no $tool (scripts/debian-test-packages.txt)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "record_killed_loaded: $*" >&2; failures=$((failures + 1)); }
kept=19.0
seconds=20
cores=$(two_cores)

# One take: its name, then the recorders' JSON (Recording, Recording 2).
takes=(
    'mp4_mov|[{"format":"MP4","filename":"mp4"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"ProRes","filename":"mov"}]'
    'mkv_mxf|[{"format":"AVI","aviCodec":"MJPEG Encoder DMO","aviFormat":"MKV","filename":"mkv"},{"enabled":true,"format":"FFMPEG","ffmpegCodec":"VC-3","filename":"mxf"}]'
    'avi_ts|[{"format":"AVI","aviCodec":"MJPEG Encoder DMO","filename":"avi"},{"enabled":true,"format":"FFMPEG","filename":"ts"}]'
)

# Whether <a> is at least <b>.
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "none" && a != "N/A" && a + 0 >= b + 0) }'; }
# Whether <a> lies within <d> of <b>.
within() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; exit !(x <= d && x >= -d) }'; }

judge_file() {
    local file=$1 dir=$2 short=${1#"$work"/} notes=$2/judge-${1##*/} size
    size=$(stat -c %s "$file")
    "$FFPROBE" -v error -show_entries format=format_name,duration -of compact=p=0:nk=1 "$file" \
        >"$notes.probe.txt" 2>"$notes.probe-errors.txt" ||
        { fail "$short ($size bytes): ffprobe cannot open it: $(head -c 300 "$notes.probe-errors.txt")"; return; }
    local format stated rate content pictures sound first packets held
    IFS='|' read -r format stated <"$notes.probe.txt"
    read -r rate content pictures sound first packets < <(streams_and_packets "$file")
    held=$(decoded_seconds "$file" "$notes" "$rate" "$first" "$pictures" "$packets") ||
        { fail "$short ($size bytes): ffmpeg does not decode it: $(head -c 300 "$notes.decode.txt")"; return; }
    echo "$short: $format, $size bytes, $held held, pictures to $pictures s, sound to $sound s, states $stated s"
    at_least "$pictures" "$kept" || fail "$short: pictures to $pictures s of a take killed after $seconds s"
    at_least "$sound" "$kept" || fail "$short: sound to $sound s of a take killed after $seconds s"
    local told frames
    told=$(mediainfo --Inform="General;%Duration%" "$file" | awk 'NF && $1 > 0 { printf "%.3f", $1 / 1000 }')
    echo "$short: mediainfo states ${told:-no} duration"
    [ "$stated" = N/A ] || within "$stated" "$content" 1 || fail "$short: states $stated s for $content s of packets"
    [ -z "$told" ] || within "$told" "$content" 1 || fail "$short: mediainfo states $told s for $content s of packets"
    case "$format" in
    avi)
        at_least "$stated" "$kept" || fail "$short: ffprobe finds it $stated s long"
        at_least "${told:-none}" "$kept" || fail "$short: mediainfo finds it ${told:-no} s long"
        frames=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$file")
        at_least "$frames" "$(awk -v k="$kept" 'BEGIN { print k * 50 }')" || fail "$short: ffprobe counts $frames frames"
        frames=$(mediainfo --Inform="Video;%FrameCount%" "$file")
        at_least "${frames:-none}" "$(awk -v k="$kept" 'BEGIN { print k * 50 }')" ||
            fail "$short: mediainfo counts ${frames:-no} frames"
        echo "$short: states $stated s and its frames"
        ;;
    esac
}

run_take() {
    local name=$1 recorders=$2 dir=$work/$1 before=$failures
    mkdir -p "$dir"
    printf '{"recorders": %s, "size": "1280x720"}' "$recorders" >"$dir/take.json"
    (cd "$dir" && flash_beep_clip 1280x720 40 && overlay_clips 480x270) || { fail "$name: no clips"; return; }
    # The hog starts with the take, on the program's processors.
    KILL_TAKE_CORES=$cores KILL_TAKE_UID=4242 \
        KILL_TAKE_READY="setsid taskset -c '$cores' stress-ng --cpu 2 --cpu-method loop --timeout 120s --quiet \
            </dev/null >/dev/null 2>&1 & echo \$! >'$dir/hog.pid'" \
        kill_take "$kavren" "$dir" "$here/record_killed/start.js" "$seconds"
    local ran=$?
    [ -f "$dir/hog.pid" ] && { kill -KILL -- "-$(cat "$dir/hog.pid")" 2>/dev/null; kill -KILL "$(cat "$dir/hog.pid")" 2>/dev/null; }
    ((ran == 0)) || { fail "$name: the take did not run"; return; }
    grep -E "falls behind|fell .* behind" "$dir/output.txt" | sed "s/^/$name: /"
    shopt -s nullglob
    local files=("$dir"/rec/*)
    shopt -u nullglob
    [ "${#files[@]}" = 2 ] || fail "$name: want 2 files, found ${#files[@]}: ${files[*]##*/}"
    local file
    for file in "${files[@]}"; do
        judge_file "$file" "$dir"
    done
    ((failures == before)) && rm -f "${files[@]}" "$dir"/*.mp4
}

for take in "${takes[@]}"; do
    IFS='|' read -r name recorders <<<"$take"
    run_take "$name" "$recorders"
done
[ "$failures" = 0 ] && echo "killed takes under load ok"
exit $((failures > 0))
