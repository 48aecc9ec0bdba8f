#!/bin/bash
# Judges what audio_settings.js left in its work folder: the master's WAV
# slice by slice (ffmpeg's astats), the Post readout of the input's meter
# block (tesseract) and the saved settings and preset (jq).
set -u
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "audio_settings: $*" >&2; failures=$((failures + 1)); }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "audio_settings: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}

# The peak level (dBFS) of a logged slice, without 300 ms at either end
# (the change may reach the mix a block or two late).
peak() {
    local line from to
    line=$(grep -m1 "^\[log\] slice $1 " output.txt) || { echo "no slice $1"; return; }
    read -r _ _ _ from to <<<"$line"
    "$FFMPEG" -nostdin -v info -ss "$(awk -v f="$from" 'BEGIN { print (f + 300) / 1000 }')" \
        -t "$(awk -v f="$from" -v t="$to" 'BEGIN { print (t - f - 600) / 1000 }')" -i "$wav" \
        -af astats=measure_overall=Peak_level:measure_perchannel=none -f null - 2>&1 |
        sed -n 's/.*Peak level dB: *\(-*[0-9.]*\|-inf\).*/\1/p' | tail -1
}
plain=$(peak plain)
near "$plain" -12 0.5 || fail "the plain tone peaks at '$plain' dBFS, want -12"
gain6=$(peak gain6)
near "$gain6" "$(awk -v p="$plain" 'BEGIN { print p + 6 }')" 0.3 || fail "gain 6 dB: '$gain6' dBFS against '$plain'"

# The compressor's static curve at the tone's level: soft knee, ratio, range.
read -r _ _ threshold ratio knee range <<<"$(grep -m1 '^\[log\] compressor ' output.txt)"
expected=$(awk -v x="$plain" -v T="$threshold" -v R="$ratio" -v W="$knee" -v G="$range" 'BEGIN {
    if (R < 1) R = 1; if (W < 0) W = 0; d = x - T
    if (2 * d < -W) y = x
    else if (W > 0 && W >= 2 * (d < 0 ? -d : d)) y = x + (1 / R - 1) * (d + W / 2) ^ 2 / (2 * W)
    else y = T + d / R
    r = x - y; if (r > G) r = G
    print x - r }')
compressed=$(peak compressed)
near "$compressed" "$expected" 1 || fail "compressed: '$compressed' dBFS, the curve gives $expected"

gated=$(peak gated)
[ "$gated" = "-inf" ] || below "$gated" -90 || fail "the shut gate lets '$gated' dBFS through"
signal=$(peak testsignal)
near "$signal" -18 0.5 || fail "the master's test signal at '$signal' dBFS, want -18"
restored=$(peak restored)
near "$restored" "$plain" 0.3 || fail "with the test signal off: '$restored' dBFS against '$plain'"

# The Post readout under the input's meters, enlarged for tesseract.
read -r _ _ png box want <<<"$(grep -m1 '^\[log\] ocr ' output.txt)"
IFS=, read -r x y w h <<<"$box"
"$FFMPEG" -nostdin -v error -y -i "$png" -vf "crop=$w:$h:$x:$y,scale=iw*6:ih*6:flags=lanczos,negate" readout.png
read_text=$(tesseract readout.png - --psm 7 2>/dev/null | tr -d ' \n')
[ "$read_text" = "$want" ] || fail "tesseract reads '$read_text' under Post, want '$want'"

# What was saved: bus C's device in settings.json, its name and colour in the preset.
device=$(jq -r '.audioOutputs.buses.C.device' data/settings.json)
[ "$device" = "Null Output" ] || fail "settings.json holds bus C's device '$device'"
name=$(jq -r '.state.audio.buses.C.name' audio.kavr)
[ "$name" = "Tone Bus" ] || fail "the preset holds bus C's name '$name'"
colour=$(jq -r '.state.audio.buses.C.colour' audio.kavr)
[ "$colour" = "#12AB34" ] || fail "the preset holds bus C's colour '$colour'"
exit $((failures > 0))
