#!/bin/bash
# Judges telestrator.js's saved views (1920x1080 RGBA): a "line" view is
# green and opaque on the diagonal from (192,108) to (1728,972) and fully
# transparent in the corners and off the line; an "empty" view is
# transparent there too.
set -u
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
rgba() {  # png x y: "r g b a"
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=1:1:$2:$3,format=rgba" -f rawvideo - | od -An -v -tu1 | xargs
}
expect() {  # png x y want(green|clear)
    local got
    got=$(rgba "$1" "$2" "$3")
    read -r r g b a <<<"$got"
    case $4 in
    green) [ "${a:-0}" -eq 255 ] && [ "${g:-0}" -ge 230 ] && [ "${r:-255}" -le 25 ] && [ "${b:-255}" -le 25 ] ;;
    clear) [ "${a:-255}" -eq 0 ] ;;
    esac || { echo "telestrator: $1 at $2,$3: want $4, got \"$got\"" >&2; failures=$((failures + 1)); }
}
found=0
while read -r _ _ png kind; do
    found=$((found + 1))
    on=clear
    [ "$kind" = line ] && on=green
    expect "$png" 960 540 "$on"
    expect "$png" 576 324 "$on"
    for corner in "2 2" "1917 2" "2 1077" "1917 1077" "960 200" "300 800"; do
        # shellcheck disable=SC2086
        expect "$png" $corner clear
    done
done < <(grep -a '^\[log\] telestrator ' output.txt)
[ "$found" -eq 3 ] || { echo "telestrator: want 3 logged views, found $found" >&2; exit 1; }
exit $((failures > 0))
