#!/bin/bash
# Judges omt_sender.js's received frames with ffmpeg: Output 1 red as UYVY,
# a half-transparent white input as straight BGRA (255 at alpha 128) and as
# premultiplied BGRA (128 at alpha 128).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "omt_sender: $*" >&2; failures=$((failures + 1)); }
centre() { # file pix_fmt size
    local w=${3%x*} h=${3#*x} matrix=
    [ "$2" = uyvy422 ] && matrix="scale=in_color_matrix=bt709:in_range=tv,"
    "$FFMPEG" -nostdin -v error -f rawvideo -pix_fmt "$2" -s "$3" -i "$1" \
        -vf "${matrix}crop=2:2:$((w / 2)):$((h / 2))" -f rawvideo -pix_fmt rgba - |
        tail -c 16 | od -An -v -tu1 -w4 | head -1 | xargs
}
near() { # got want tolerance
    python3 -c "import sys; g=list(map(int,'$1'.split())); w=list(map(int,'$2'.split()));
sys.exit(0 if len(g)==4 and all(abs(a-b)<=$3 for a,b in zip(g,w)) else 1)"
}
check() { # file pix_fmt size want what [tolerance]
    local got
    got=$(centre "$1" "$2" "$3")
    near "$got" "$4" "${6:-12}" || fail "$5: '$got', want '$4'"
}
check out1.raw uyvy422 1280x720 "255 0 0 255" "Output 1"
check straight.raw bgra 1280x720 "255 255 255 128" "straight alpha" 2
check premul.raw bgra 1280x720 "128 128 128 128" "premultiplied alpha" 2
if [ -s netsim/faults.log ]; then
    fail "the stand-in found faults: $(cat netsim/faults.log)"
fi
[ "$failures" = 0 ]
