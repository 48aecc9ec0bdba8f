#!/bin/bash
# The flight's picture on the Replay input is the flight file's frame of
# the time it showed (25 fps from the clip's in point), at the centre
# pixel; the dissolve's middle frame (12 of 25) lies halfway between the
# two cameras' colours. Pixels are decoded by ffmpeg. Nothing lies where
# the session folder's path led while it was a link. The flight under way
# at the quit is not written after the exit.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
grep -q '^\[eval\] SKIP' output.txt && exit 0
rgb() { # file [frame] -> "r g b" of the pixel 320,180
    local select=${2:+select=eq(n\\,$2),}
    "$FFMPEG" -nostdin -v error -i "$1" -vf "${select}format=rgb24,crop=1:1:320:180" -frames:v 1 -f rawvideo - |
        od -An -tu1 | xargs
}
near() { # "r g b" "r g b" tolerance
    local a=($1) b=($2) i
    [ ${#a[@]} = 3 ] && [ ${#b[@]} = 3 ] || return 1
    for i in 0 1 2; do
        local d=$((a[i] - b[i]))
        ((${d#-} <= $3)) || return 1
    done
}
failures=0
read -r _ flight ms < <(grep -o 'replay-flight [^ ]* [0-9.]*' output.txt | tail -n 1)
if [ -z "${ms:-}" ]; then
    echo "replay_fly: no replay-flight line" >&2
    failures=1
else
    frame=$(awk -v ms="$ms" 'BEGIN { printf "%d", ms / 40 + 0.5 }')
    shown=$(rgb flight.png) rendered=$(rgb "$flight" "$frame")
    echo "flight: the Replay input shows $shown, frame $frame of $flight holds $rendered"
    near "$shown" "$rendered" 14 || { echo "replay_fly: the flight's picture is not the flight file's" >&2; failures=1; }
fi
read -r _ dissolve first second < <(grep -o 'replay-dissolve [^ ]* #[0-9A-F]* #[0-9A-F]*' output.txt | tail -n 1)
if [ -z "${second:-}" ]; then
    echo "replay_fly: no replay-dissolve line" >&2
    failures=1
else
    middle=$(rgb "$dissolve" 12)
    half=$(for i in 1 3 5; do echo $(( (0x${first:i:2} + 0x${second:i:2}) / 2 )); done | xargs)
    echo "dissolve: frame 12 of $dissolve holds $middle, halfway between $first and $second is $half"
    near "$middle" "$half" 14 || { echo "replay_fly: the middle frame is no blend of both cameras" >&2; failures=1; }
fi
read -r _ quit < <(grep -o 'replay-quit [^ ]*' output.txt | tail -n 1)
if [ -z "${quit:-}" ]; then
    echo "replay_fly: no replay-quit line" >&2
    failures=1
else
    before=$(stat -c %s "$quit" 2>/dev/null || echo none)
    sleep 2
    after=$(stat -c %s "$quit" 2>/dev/null || echo none)
    echo "after the quit: $quit is $before, 2 s later $after (bytes)"
    [ "$before" = "$after" ] || { echo "replay_fly: $quit was written after the exit" >&2; failures=1; }
fi
# The session folder's path was a link to elsewhere/ while a flight rendered.
landed=$(find elsewhere -mindepth 1 ! -path elsewhere/fly 2>/dev/null)
echo "where the link led: ${landed:-nothing}"
[ -d elsewhere/fly ] || { echo "replay_fly: the link was never made" >&2; failures=1; }
[ -z "$landed" ] || { echo "replay_fly: written where the link led: $landed" >&2; failures=1; }
[ "$failures" = 0 ] && echo "replay fly ok"
exit $failures
