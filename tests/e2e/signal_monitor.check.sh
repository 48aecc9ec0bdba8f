#!/bin/bash
# Judges signal_monitor.js: the status document served while black was on
# the programme (jq), the red banner on the Output monitor and not on the
# Preview (ffmpeg pixels of the window snapshot), and the built-in alarm:
# 48 kHz mono 16-bit PCM of 0.66 s (ffprobe) with a fixed SHA-256 (the
# tones synthesised once from their formula).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "signal_monitor: $*" >&2; failures=$((failures + 1)); }

body=$(grep -a '^\[log\] status-body ' output.txt | tail -1 | awk '{print $3}')
jq -e '.watchdog.problems == 1 and .watchdog.active == true and .watchdog.checks[0].state == "problem"
       and .autoDirector.active == false and .ducking.active == false' "$body" >/dev/null \
    || fail "the served status document: $(head -c 400 "$body")"

# Strong red pixels (the banner's fill) in the lower third of a view.
reds() {  # png x y w h
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=$4:$(($5 / 3)):$2:$(($3 + $5 * 2 / 3)),format=rgb24" -f rawvideo - \
        | od -An -v -tu1 -w3 | awk '$1 >= 150 && $2 < 60 && $3 < 60 { n++ } END { print n + 0 }'
}
read -r _ _ png preview output < <(grep -a '^\[log\] banner-views ' output.txt | tail -1)
if [ -z "${output:-}" ]; then
    fail "no banner views logged"
else
    IFS=, read -r px py pw ph <<<"$preview"
    IFS=, read -r ox oy ow oh <<<"$output"
    n=$(reds "$png" "$ox" "$oy" "$ow" "$oh")
    [ "$n" -ge 500 ] || fail "no red banner on the Output monitor ($n pixels)"
    n=$(reds "$png" "$px" "$py" "$pw" "$ph")
    [ "$n" -eq 0 ] || fail "a red banner on the Preview monitor ($n pixels)"
fi

wav=home/run/kavren-watchdog-alarm.wav
probe=$("$FFPROBE" -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,duration \
    -of default=noprint_wrappers=1 "$wav" 2>&1 | sort | xargs)
[ "$probe" = "channels=1 codec_name=pcm_s16le duration=0.660000 sample_rate=48000" ] \
    || fail "the alarm is not 0.66 s of 48 kHz mono 16-bit PCM: $probe"
sum=$(sha256sum "$wav" | awk '{print $1}')
[ "$sum" = 4e395abbfd52884dbde1e43b7b2a17972ef81873a41933912059f52e1793d652 ] || fail "the alarm's SHA-256 is $sum"

exit $((failures > 0))
