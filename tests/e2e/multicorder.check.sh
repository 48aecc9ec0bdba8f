#!/bin/bash
# Judges multicorder.js's files from outside the program (FFMPEG, FFPROBE and
# WORK from the runner): one take of three MJPEG/PCM Matroska files with the
# same frame count, WAV companions, Master and Bus C, and the pictures.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "multicorder: $*" >&2; failures=$((failures + 1)); }
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
stamp_re='[0-9]{2} [A-Z][a-z]+ [0-9]{4} - [0-9]{2}-[0-9]{2}-[0-9]{2} (AM|PM)'

outputs=(mc/Output\ -\ *.mkv)
[ "${#outputs[@]}" = 1 ] && [ -f "${outputs[0]}" ] || { echo "multicorder: not one Output file: ${outputs[*]}" >&2; exit 1; }
stamp=${outputs[0]#mc/Output - }
stamp=${stamp%.mkv}
[[ $stamp =~ ^$stamp_re$ ]] || fail "stamp '$stamp'"

expected=("Output - $stamp.mkv" "Cam A - $stamp.mkv" "Cam B - $stamp.mkv" "Output - $stamp.wav" "Cam A - $stamp.wav"
    "Cam B - $stamp.wav" "Master - $stamp.wav" "Bus C - $stamp.wav")
for name in "${expected[@]}"; do
    [ -s "mc/$name" ] || fail "missing mc/$name"
done
count=$(find mc -type f | wc -l)
[ "$count" = 8 ] || fail "$count files in mc: $(ls mc | tr '\n' ';')"

# The colour of each frame's centre: red, blue or other (each channel within 40).
colours() {
    "$FFMPEG" -nostdin -v error -i "$1" -map 0:v:0 -vf "crop=2:2:iw/2-1:ih/2-1,scale=1:1:flags=neighbor" \
        -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 | awk '
        function near(v, w) { return v >= w - 40 && v <= w + 40 }
        { print near($1, 255) && near($2, 0) && near($3, 0) ? "red" : near($1, 0) && near($2, 0) && near($3, 255) ? "blue" : "other" }' |
        uniq | tr '\n' ' '
}

frames=()
for source in Output "Cam A" "Cam B"; do
    file="mc/$source - $stamp.mkv"
    [ -f "$file" ] || continue
    [ "$(probe "$file" v:0 stream=codec_name)" = mjpeg ] || fail "$source: video $(probe "$file" v:0 stream=codec_name)"
    [ "$(probe "$file" a:0 stream=codec_name)" = pcm_s16le ] || fail "$source: audio $(probe "$file" a:0 stream=codec_name)"
    frames+=("$("$FFPROBE" -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$file")")
    seen=$(colours "$file")
    case $source in
        Output) want="red blue " ;;
        "Cam A") want="red " ;;
        "Cam B") want="blue " ;;
    esac
    [ "$seen" = "$want" ] || fail "$source: colours '$seen', want '$want'"
done
# The tags say how the pixels were made, so a player decodes Cam A's red as
# red: MJPEG is read with the BT.601 matrix (FFmpeg's decoder takes no other),
# full range, BT.709 primaries and transfer.
file="mc/Cam A - $stamp.mkv"
if [ -f "$file" ]; then
    tags=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=color_space,color_primaries,color_transfer,color_range \
        -of default=nw=1 "$file" | sort | tr '\n' ' ')
    [ "$tags" = "color_primaries=bt709 color_range=pc color_space=bt470bg color_transfer=bt709 " ] || fail "Cam A tags: $tags"
    red=$("$FFMPEG" -nostdin -v error -i "$file" -map 0:v:0 -vf "select=eq(n\\,10),crop=8:8:iw/2-4:ih/2-4,scale=1:1" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | tr -s ' ' | sed 's/^ //')
    read -r r g b <<<"$red"
    ((r >= 250 && g <= 5 && b <= 5)) || fail "Cam A decodes as ($red), not red"
fi
[ "${#frames[@]}" = 3 ] && [ "${frames[0]}" = "${frames[1]}" ] && [ "${frames[1]}" = "${frames[2]}" ] \
    || fail "frame counts ${frames[*]} differ"
[ "${frames[0]:-0}" -ge 50 ] || fail "only ${frames[0]:-0} frames"
for name in "Output" "Cam A" "Cam B" "Master" "Bus C"; do
    file="mc/$name - $stamp.wav"
    [ -f "$file" ] || continue
    [ "$(probe "$file" a:0 stream=codec_name)" = pcm_s16le ] || fail "$file: $(probe "$file" a:0 stream=codec_name)"
done

# The input recording: "Cam B - <stamp>.mkv", blue, no sound (a colour has none).
recordings=(inrec/*)
[ "${#recordings[@]}" = 1 ] || fail "input recordings: ${recordings[*]}"
name=${recordings[0]#inrec/}
[[ $name =~ ^Cam\ B\ -\ $stamp_re\.mkv$ ]] || fail "input recording name '$name'"
[ "$(probe "${recordings[0]}" v:0 stream=codec_name)" = mjpeg ] || fail "input recording codec"
[ "$(colours "${recordings[0]}")" = "blue " ] || fail "input recording colours '$(colours "${recordings[0]}")'"

[ "$failures" = 0 ] || exit 1
echo "multicorder: $stamp, ${frames[*]} frames"
