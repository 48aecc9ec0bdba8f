#!/bin/bash
# Judges what vst_editor.js left: in the X window tree, the plug-in's own
# window (another client's, class ZamAudio-ZamEQ2) inside our window
# "ZamEQ2 - Mic", below its native container; the snapshot decoded by
# ffmpeg at the editor's size and not one flat colour.
set -u
failures=0
fail() { echo "vst_editor: $*" >&2; failures=$((failures + 1)); }
grep -q '^\[eval\] SKIP' output.txt && exit 0

# The subtree under our window: lines indented deeper than its own.
subtree=$(awk '
    /"ZamEQ2 - Mic"/ && !inside { inside = 1; match($0, /^ */); depth = RLENGTH; id = $1; next }
    inside { match($0, /^ */); if (RLENGTH <= depth && $0 ~ /0x/) exit; print RLENGTH - depth, $0 }' tree.txt)
[ -n "$subtree" ] || fail "no window \"ZamEQ2 - Mic\" in the tree: $(cat tree.txt)"
ours=$(grep -m1 '"ZamEQ2 - Mic"' tree.txt | awk '{ print substr($1, 1, 5) }')
theirs=$(awk '$0 ~ /ZamAudio-ZamEQ2/ && $1 >= 6 { print $2 }' <<<"$subtree" | head -1)
[ -n "$theirs" ] || fail "no ZamAudio-ZamEQ2 window nested below our container: $subtree"
[ -n "$theirs" ] && [ "${theirs:0:5}" = "$ours" ] && fail "the plug-in's window $theirs is one of ours ($ours…)"

read -r _ _ width height <<<"$(grep -m1 '^\[log\] editor-size ' output.txt)"
png=data/vst/eq.png
size=$("${FFPROBE:-ffprobe}" -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$png")
[ "$size" = "$width,$height" ] || fail "the snapshot is '$size', the editor ${width}x$height"
colours=$("${FFMPEG:-ffmpeg}" -nostdin -v error -i "$png" -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 |
    sort -u | head -50 | wc -l)
[ "$colours" -ge 20 ] || fail "the snapshot has only $colours colours"
exit $((failures > 0))
