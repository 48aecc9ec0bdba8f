#!/bin/bash
# Judges the WAV files audio_recorder.js left in its work folder (ctest
# e2e.audio_recorder_files, after e2e.audio_recorder): the 3 s take of the
# master's tone with ffprobe and ffmpeg's astats, and the files of the take
# the quit ended with their own headers.
set -u
cd "${WORK:?}" || exit 1
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "audio_recorder_files: $*" >&2; failures=$((failures + 1)); }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
# The header's size fields against the file's length.
consistent() {
    local size
    size=$(stat -c %s "$1")
    [ "$(le32 "$1" 40)" = $((size - 44)) ] || fail "$1: data size $(le32 "$1" 40), file $size"
    [ "$(le32 "$1" 4)" = $((size - 8)) ] || fail "$1: RIFF size $(le32 "$1" 4), file $size"
}

shopt -s nullglob
takes=(take/*" - Track 1.wav")
[ "${#takes[@]}" = 1 ] || { echo "audio_recorder_files: want one take/<stamp> - Track 1.wav, found ${#takes[@]}" >&2; ls -l take >&2; exit 1; }
wav=${takes[0]}
[[ "$(basename "$wav")" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}-[0-9]{2}-[0-9]{2}\ -\ Track\ 1\.wav$ ]] ||
    fail "file name $(basename "$wav")"
probe() { "$FFPROBE" -v error -show_entries "$1" -of default=nw=1:nk=1 "$wav"; }
[ "$(probe stream=codec_name)" = pcm_s24le ] || fail "codec $(probe stream=codec_name)"
[ "$(probe stream=channels)" = 2 ] || fail "channels $(probe stream=channels)"
[ "$(probe stream=sample_rate)" = 48000 ] || fail "rate $(probe stream=sample_rate)"
duration=$(probe format=duration)
span=$(sed -n 's/.*take ran between \([0-9]*\) and \([0-9]*\) ms.*/\1 \2/p' output.txt | tail -1)
[ -n "$span" ] || { fail "no take span in output.txt"; span="3000 3000"; }
awk -v d="$duration" -v s="$span" 'BEGIN { split(s, t, " "); exit !(d >= t[1] / 1000 - 0.1 && d <= t[2] / 1000 + 0.1) }' ||
    fail "duration $duration s, the take ran between $span ms"
consistent "$wav"
# The tone's level from its middle second (the mix may start a block late).
peak=$("$FFMPEG" -nostdin -v info -ss 1 -t 1 -i "$wav" -af astats=measure_overall=Peak_level:measure_perchannel=none -f null - 2>&1 |
    sed -n 's/.*Peak level dB: *\(-*[0-9.]*\).*/\1/p' | tail -1)
[ -n "$peak" ] && near "$peak" -18 0.5 || fail "peak level '$peak' dBFS, want -18 ±0.5"

# Two toggled takes, one file each.
toggled=(toggle/*.wav)
[ "${#toggled[@]}" = 2 ] || fail "toggled takes: ${#toggled[@]} files"

# The take the quit ended: both tracks, the bus track under its safe name,
# complete headers.
quit=(quit/*" - Track 1.wav" quit/*" - Mic_ A_B.wav")
[ "${#quit[@]}" = 2 ] || fail "quit take: ${#quit[@]} files: $(ls quit)"
for f in "${quit[@]}"; do
    consistent "$f"
    [ "$(stat -c %s "$f")" -gt 288000 ] || fail "$f: only $(stat -c %s "$f") bytes"
done
exit $((failures > 0))
