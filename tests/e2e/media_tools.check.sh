#!/bin/bash
# Judges the files media_tools.js left: the ProRes conversions and the stopped
# queue (ffprobe), the index before the data (a byte scan), the repaired AVI
# read to its end without errors, the 250 numbered pictures, and a clean quit.
set -u
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "media_tools: $*" >&2; failures=$((failures + 1)); }
entry() { "$FFPROBE" -v error -select_streams "$2" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1" | head -1; }

for f in conv/cam1.mov conv/cam2.mov; do
    [ -s "$f" ] || { fail "no $f"; continue; }
    [ "$(entry "$f" v:0 codec_name)" = prores ] || fail "$f: video $(entry "$f" v:0 codec_name)"
    [ "$(entry "$f" v:0 pix_fmt)" = yuv422p10le ] || fail "$f: pixels $(entry "$f" v:0 pix_fmt)"
    [ "$(entry "$f" a:0 codec_name)" = pcm_s16le ] || fail "$f: audio $(entry "$f" a:0 codec_name)"
    [ "$(entry "$f" v:0 nb_frames)" = 250 ] || fail "$f: frames $(entry "$f" v:0 nb_frames)"
done
[ -s stop/one.mov ] || fail "the first file of the stopped queue"
[ -e stop/three.mov ] && fail "the third file was converted after Stop"

indexed="tools/cam1 - Indexed.mp4"
if [ -s "$indexed" ]; then
    moov=$(grep -boa moov "$indexed" | head -1 | cut -d: -f1)
    mdat=$(grep -boa mdat "$indexed" | head -1 | cut -d: -f1)
    [ -n "$moov" ] && [ -n "$mdat" ] && [ "$moov" -lt "$mdat" ] || fail "moov at $moov, mdat at $mdat"
    [ "$(entry "$indexed" v:0 nb_frames)" = 250 ] || fail "indexed frames $(entry "$indexed" v:0 nb_frames)"
else
    fail "no $indexed"
fi

repaired="tools/cam1 - Repaired.avi"
if [ -s "$repaired" ]; then
    frames=$("$FFPROBE" -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of default=nw=1:nk=1 "$repaired")
    [ "${frames:-0}" -gt 100 ] && [ "${frames:-0}" -lt 250 ] || fail "repaired frames $frames"
    errors=$("$FFMPEG" -nostdin -v error -i "$repaired" -f null - 2>&1 | wc -l)
    [ "$errors" = 0 ] || fail "the repaired file decodes with $errors error lines"
else
    fail "no $repaired"
fi

pictures=$(ls tools/cam1_*.png 2>/dev/null | wc -l)
[ "$pictures" = 250 ] || fail "$pictures pictures"
[ -s tools/cam1_00001.png ] && [ -s tools/cam1_00250.png ] || fail "the pictures are not cam1_00001 to cam1_00250"

grep -q "^\[modal\] Kavren | The Output File must be different from the Source File\." output.txt ||
    fail "no same-file warning"
exit $((failures > 0))
