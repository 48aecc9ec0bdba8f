#!/bin/bash
# A take whose program is killed: runs kavren <program> in <work> with
# audio_recorder/killed.js, kills it 8 s into the take and judges the file:
# readable, and its header behind the samples on disk by at most a second
# (the refresh period, half of it, and a pass): a killed take loses no
# more than its last second.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
. "$here/killed_take.sh"
kill_take "$kavren" "$work" "$here/audio_recorder/killed.js" 8 || exit 1
cd "$work" || exit 1

shopt -s nullglob
files=(killed/*" - Killed.wav")
[ "${#files[@]}" = 1 ] || { echo "want one killed/<stamp> - Killed.wav, found ${#files[@]}"; exit 1; }
wav=${files[0]}
size=$(stat -c %s "$wav")
claimed=$(od -An -tu4 -j 40 -N4 "$wav" | tr -d ' ')
on_disk=$((size - 44))
echo "data on disk $on_disk bytes, header claims $claimed"
((claimed <= on_disk)) || { echo "the header claims more than the file holds"; exit 1; }
((on_disk - claimed <= 288000)) || { echo "the header lags by more than 1 s"; exit 1; }
((claimed >= 288000)) || { echo "the header was never refreshed"; exit 1; }
${FFPROBE:-ffprobe} -v error -show_entries stream=codec_name -of default=nw=1:nk=1 "$wav" | grep -qx pcm_s24le ||
    { echo "ffprobe cannot read it"; exit 1; }
echo "killed take ok"
