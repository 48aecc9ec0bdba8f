#!/bin/bash
# Judges what ffmpeg received from External 2 (got.ts, external.js): MPEG-TS
# with H.264 Main at 640x360 and 25 fps and AAC, red, then blue.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "external: $*" >&2; failures=$((failures + 1)); }
[ -s got.ts ] || { echo "external: no got.ts ($(cat peer.err 2>/dev/null))" >&2; exit 1; }
# Stream entries only (not repeated under the programme).
probe() { "$FFPROBE" -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 got.ts | head -"${3:-1}"; }
. "$(dirname "${BASH_SOURCE[0]}")/stream_rate.sh"
expect() { [ "$2" = "$3" ] || fail "$1: expected $3, got $2"; }

expect "container" "$("$FFPROBE" -v error -show_entries format=format_name -of default=nw=1:nk=1 got.ts | head -1)" mpegts
expect "video codec" "$(probe v:0 stream=codec_name)" h264
expect "profile" "$(probe v:0 stream=profile)" Main
expect "size" "$(probe v:0 stream=width,height 2 | tr '\n' x)" 640x360x
expect "rate" "$(stream_rate got.ts)" 25/1
expect "audio codec" "$(probe a:0 stream=codec_name)" aac

seen=$("$FFMPEG" -nostdin -v error -i got.ts -map 0:v:0 -vf "crop=2:2:iw/2-1:ih/2-1,scale=1:1:flags=neighbor" \
    -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 | awk '
    function near(v, w) { return v >= w - 40 && v <= w + 40 }
    { c = near($1, 255) && near($2, 0) && near($3, 0) ? "red" : near($1, 0) && near($2, 0) && near($3, 255) ? "blue" : "" }
    c != "" && c != last { printf "%s ", c; last = c }')
expect "colours" "$seen" "red blue "
[ "$failures" = 0 ] || exit 1
echo "external: mpegts h264 Main 640x360 25/1 + aac, $seen"
