#!/bin/bash
# Judges what vst_hang.js left: in the master's WAV, each tone (a band
# around 1 kHz and one around 440 Hz, ffmpeg's bandpass and astats) before
# and after the plug-in hung, and a WAV as long as the take (the mix never
# stopped). Then a run of its own (vst_hang/quit.js) hangs the plug-in and
# gets SIGINT: it must end within 3 s.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/wav_slices.sh"
failures=0
fail() { echo "vst_hang: $*" >&2; failures=$((failures + 1)); }

shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "vst_hang: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}

for slice in before hung; do
    for frequency in 1000 440; do
        level=$(slice_band_rms "$wav" "$slice" "$frequency")
        echo "slice $slice, $frequency Hz: $level dBFS"
        near "$level" -23 1.5 || fail "slice $slice: the $frequency Hz tone at '$level' dBFS, want -23"
    done
done
recorded=$(sed -n 's/^\[log\] recorded //p' output.txt)
duration=$("$FFPROBE" -v error -show_entries format=duration -of csv=p=0 "$wav")
echo "recorded ${recorded} ms, the WAV holds ${duration} s"
awk -v d="$duration" -v r="$recorded" 'BEGIN { exit !(d * 1000 >= r - 400) }' ||
    fail "the WAV holds $duration s of a take of $recorded ms: the mix stopped"

# SIGINT with the plug-in hung, in a run of its own.
kavren=$(cd "$WORK/../../.." && pwd)/app/kavren
quit=$WORK/quit
rm -rf "$quit"
mkdir -p "$quit/data" "$quit/home/run"
chmod 700 "$quit/home/run"
own_ports_settings "$here/settings.json" "$quit/data/settings.json"
cp hang.js "$quit/"
printf '%s' "$WORK" >"$quit/work-folder.txt"
(
    cd "$quit" || exit 1
    export HOME=$quit/home XDG_RUNTIME_DIR=$quit/home/run XDG_DATA_HOME=$quit/home/.local/share \
        XDG_CONFIG_HOME=$quit/home/.config XDG_CACHE_HOME=$quit/home/.cache KVN_VST3_PATH=$WORK/vst3
    "$kavren" --user-data "$quit/data" --eval "$here/vst_hang/quit.js" --eval-wait 0 >output.txt 2>errors.txt &
    program=$!
    for _ in $(seq 1 600); do
        grep -q '^\[log\] hung' output.txt && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^\[log\] hung' output.txt; then
        echo "vst_hang: the quit run did not hang its plug-in" >&2
        cat output.txt errors.txt >&2
        kill -KILL "$program" 2>/dev/null
        exit 1
    fi
    sent=$(date +%s%N)
    kill -INT "$program"
    for _ in $(seq 1 100); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.05
    done
    ended=$(date +%s%N)
    if kill -0 "$program" 2>/dev/null; then
        echo "vst_hang: still running 5 s after SIGINT" >&2
        kill -KILL "$program"
        exit 1
    fi
    wait "$program"
    code=$?
    took=$(( (ended - sent) / 1000000 ))
    echo "SIGINT with the plug-in hung: ended in $took ms, exit code $code"
    [ "$took" -le 3000 ] || { echo "vst_hang: $took ms to quit after SIGINT" >&2; exit 1; }
    [ "$code" = 0 ] || { echo "vst_hang: exit code $code after SIGINT" >&2; cat errors.txt >&2; exit 1; }
) || fail "the quit run"
exit $((failures > 0))
