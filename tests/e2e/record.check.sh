#!/bin/bash
# Judges record.js's three files from outside the program: names, codecs,
# red pictures, frame counts against the finished reports, the tone of the
# WAV file, the recording log and the state trace.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "record: $*" >&2; failures=$((failures + 1)); }
# (A transport stream lists its streams twice: in its program and on their own.)
. "$(dirname "${BASH_SOURCE[0]}")/stream_rate.sh"
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1" | awk '!seen[$0]++'; }

name='capture - [0-9][0-9] [A-Z][a-z]+ 20[0-9][0-9] - [0-9][0-9]-[0-9][0-9]-[0-9][0-9] (AM|PM)'
declare -A files
for ext in mp4 ts wav; do
    found=$(ls rec | grep -E "^$name\.$ext\$" || true)
    [ "$(echo "$found" | grep -c .)" = 1 ] || { fail "one .$ext file named by the template: $(ls rec)"; continue; }
    files[$ext]="rec/$found"
done
[ "${#files[@]}" = 3 ] || exit 1

expect() { [ "$2" = "$3" ] || fail "$1: expected $3, got $2"; }
expect "mp4 video" "$(probe "${files[mp4]}" v:0 stream=codec_name)" h264
expect "mp4 audio" "$(probe "${files[mp4]}" a:0 stream=codec_name)" aac
expect "ts video" "$(probe "${files[ts]}" v:0 stream=codec_name)" mpeg2video
expect "ts audio" "$(probe "${files[ts]}" a:0 stream=codec_name)" mp2
expect "wav audio" "$(probe "${files[wav]}" a:0 stream=codec_name)" pcm_s16le
expect "mp4 size" "$(probe "${files[mp4]}" v:0 stream=width,height | tr '\n' x)" 640x360x
expect "mp4 rate" "$(stream_rate "${files[mp4]}")" 30000/1001

# Red pictures: the centre of every frame of the file's length at the rate
# it was encoded at (a frame left out shows the picture before it).
for ext in mp4 ts; do
    "$FFMPEG" -nostdin -v error -y -i "${files[$ext]}" -map 0:v:0 -vf "crop=2:2:iw/2-1:ih/2-1,scale=1:1:flags=neighbor" \
        -r "$(stream_rate "${files[$ext]}")" -f rawvideo -pix_fmt rgb24 "centre.$ext.rgb"
    od -An -v -tu1 -w3 "centre.$ext.rgb" | awk -v f="$ext" '
        { if ($1 < 230 || $2 > 25 || $3 > 25) { print f " frame " NR - 1 " is " $1 "," $2 "," $3; bad = 1 } }
        END { if (NR < 60) { print f ": only " NR " frames"; bad = 1 } exit bad }' >&2 || fail "$ext pictures"
done

# Frame counts equal those of the finished reports (a machine under heavy
# load may drop a few pictures; the reports then say how many).
for ext in mp4 ts; do
    reported=$(grep -F "[outputs] Recording" output.txt | grep -F " finished: ${files[$ext]} " |
        sed -E 's/.*\(00:00:0[0-9], ([0-9]+) frames, [0-9]+ dropped(: [0-9]+ repeated and [0-9]+ left out)?, [0-9]+\.[0-9]{2} MB, [a-z0-9_]+\)$/\1/')
    counted=$("$FFPROBE" -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of default=nw=1:nk=1 "${files[$ext]}" | head -1)
    [ -n "$reported" ] && [ "$reported" = "$counted" ] || fail "$ext: reported '$reported' frames, counted $counted"
done
grep -qE "\[outputs\] Recording finished: .*\.mp4 \(00:00:0[34], [0-9]+ frames, [0-9]+ dropped(: [0-9]+ repeated and [0-9]+ left out)?, [0-9]+\.[0-9]{2} MB, libx264\)" \
    output.txt || fail "no finished line of the MP4 recording"

# The tone: -18 dBFS ±0.5 in the WAV file.
peak=$("$FFMPEG" -nostdin -v info -i "${files[wav]}" -af astats=measure_perchannel=none -f null - 2>&1 |
    awk -F: '/Peak level dB/ { gsub(/ /, "", $2); print $2 }' | tail -1)
awk -v p="$peak" 'BEGIN { exit !(p != "" && p >= -18.5 && p <= -17.5) }' || fail "WAV peak $peak dBFS"

# The mark, about two seconds in.
grep -qE '^00:00:0[123] Goal$' "rec/recording log.txt" || fail "recording log: $(cat "rec/recording log.txt" 2>&1)"
[ "$(grep -c . "rec/recording log.txt")" = 1 ] || fail "the idle mark was written"

grep -q '^\[outputs-state\] recording=1 streaming=00000 ' output.txt || fail "no state trace of the recording"
grep -q '^\[outputs-state\] recording=0 ' output.txt || fail "no state trace of the stop"
exit $((failures > 0))
