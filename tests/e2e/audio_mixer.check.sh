#!/bin/bash
# Judges what audio_mixer.js left in its work folder: the master's WAV slice
# by slice (ffmpeg's astats on the 1 kHz and the 440 Hz part), the Audio
# Engine window's Mixer line in two grabs 2 s apart (tesseract) and the
# collapsed Master's text colour (its pixels).
set -u
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "audio_mixer: $*" >&2; failures=$((failures + 1)); }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "audio_mixer: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}

# Six 2-pole stages part the tones: the other one is some 55 dB down.
tone_a="highpass=f=800,highpass=f=800,highpass=f=800,highpass=f=800,highpass=f=800,highpass=f=800"
tone_b="lowpass=f=600,lowpass=f=600,lowpass=f=600,lowpass=f=600,lowpass=f=600,lowpass=f=600"

# A level (dBFS) of a logged slice, without 300 ms at either end: $1 the
# slice, $2 the filter before astats, $3 the astats entry.
level() {
    local line from to
    line=$(grep -m1 "^\[log\] slice $1 " output.txt) || { echo "no-slice"; return; }
    read -r _ _ _ from to <<<"$line"
    "$FFMPEG" -nostdin -v info -ss "$(awk -v f="$from" 'BEGIN { print (f + 300) / 1000 }')" \
        -t "$(awk -v f="$from" -v t="$to" 'BEGIN { print (t - f - 600) / 1000 }')" -i "$wav" \
        -af "$2${2:+,}astats=measure_overall=$3:measure_perchannel=none" -f null - 2>&1 |
        sed -n "s/.*${3//_/ } dB: *\(-*[0-9.]*\|-inf\).*/\1/p" | tail -1
}

read -r _ _ volume <<<"$(grep -m1 '^\[log\] volume ' output.txt)"
drop=$(awk -v v="$volume" 'BEGIN { print 80 * log(v / 100) / log(10) }')
a_plain=$(level plain "$tone_a" RMS_level)
a_fader=$(level fader "$tone_a" RMS_level)
near "$a_fader" "$(awk -v p="$a_plain" -v d="$drop" 'BEGIN { print p + d }')" 0.3 ||
    fail "the fader at $volume: 1 kHz at '$a_fader' dB against '$a_plain', want $drop dB"
b_plain=$(level plain "$tone_b" RMS_level)
b_off=$(level noB "$tone_b" RMS_level)
[ "$b_off" = "-inf" ] || below "$b_off" "$(awk -v p="$b_plain" 'BEGIN { print p - 40 }')" ||
    fail "Tone B off the Master: 440 Hz at '$b_off' dB against '$b_plain'"
a_nob=$(level noB "$tone_a" RMS_level)
near "$a_nob" "$a_fader" 0.3 || fail "Tone B off the Master moved Tone A: '$a_nob' against '$a_fader'"
muted=$(level muted "" Peak_level)
[ "$muted" = "-inf" ] || below "$muted" -90 || fail "Tone A muted, Tone B off: '$muted' dBFS"
a_back=$(level unmuted "$tone_a" RMS_level)
near "$a_back" "$a_fader" 0.3 || fail "Tone A unmuted at '$a_back' dB, want '$a_fader'"

# The Mixer line's Blocks count grows between the two grabs.
blocks() {
    local png box x y w h
    read -r _ _ png box <<<"$(grep "^\[log\] engine $1 " output.txt)"
    IFS=, read -r x y w h <<<"$box"
    "$FFMPEG" -nostdin -v error -y -i "$png" -vf "crop=$w:$h:$x:$y,scale=iw*3:ih*3:flags=lanczos" "$1.crop.png"
    OMP_THREAD_LIMIT=1 tesseract "$1.crop.png" - --psm 6 2>/dev/null | sed -n 's/^ *Mixer *\([0-9]\+\) .*/\1/p' | head -1
}
first=$(blocks engine-1.png)
second=$(blocks engine-2.png)
[[ $first =~ ^[0-9]+$ && $second =~ ^[0-9]+$ ]] || fail "tesseract reads Mixer blocks '$first' and '$second'"
[[ $first =~ ^[0-9]+$ && $second =~ ^[0-9]+$ ]] && { [ "$second" -gt "$first" ] || fail "blocks $first then $second"; }

# The collapsed Master's text: the pen #5FD35F, at full strength somewhere.
read -r _ _ png box <<<"$(grep -m1 '^\[log\] collapsed ' output.txt)"
IFS=, read -r x y w h <<<"$box"
greens=$("$FFMPEG" -nostdin -v error -i "$png" -vf "crop=$w:$h:$x:$y" -f rawvideo -pix_fmt rgb24 - |
    od -An -v -tu1 -w3 | awk '{ d = ($1 - 95) ^ 2 + ($2 - 211) ^ 2 + ($3 - 95) ^ 2; if (d < 300) n++ } END { print n + 0 }')
[ "$greens" -ge 3 ] || fail "the collapsed Master shows $greens pixels of #5FD35F"
exit $((failures > 0))
