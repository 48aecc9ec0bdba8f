#!/bin/bash
# Judges custom_input.js's saved pictures with ffmpeg: the negative of red
# is cyan, and the input without a script shows the placeholder's band.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "custom_input: $*" >&2; failures=$((failures + 1)); }
# The mean colour of a 4x4 patch at x,y as "r g b".
patch() {
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=4:4:$2:$3,scale=1:1" -f rawvideo -pix_fmt rgb24 - | od -An -tu1
}
near() { # got "r g b", want r g b
    read -r r g b <<<"$1"
    awk -v r="$r" -v g="$g" -v b="$b" -v R="$2" -v G="$3" -v B="$4" \
        'function d(x) { return x < 0 ? -x : x } BEGIN { exit !(d(r - R) <= 24 && d(g - G) <= 24 && d(b - B) <= 24) }'
}
got=$(patch inverted.png 318 178)
near "$got" 0 255 255 || fail "the inverted red is '$got', want cyan"
got=$(patch placeholder.png 318 4)
near "$got" 139 0 0 || fail "the placeholder's band is '$got', want #8B0000"
exit $((failures > 0))
