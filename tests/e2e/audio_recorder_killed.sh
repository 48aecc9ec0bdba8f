#!/bin/bash
# A take whose program is killed: runs kavren <program> in <work> with
# audio_recorder/killed.js, kills it 8 s into the take and judges the file:
# readable, and its header behind the samples on disk by at most 5 s (the
# refresh period) and a pass.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/data" "$work/home/run"
chmod 700 "$work/home/run"
cp "$here/settings.json" "$work/data/settings.json"
cd "$work" || exit 1
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run XDG_DATA_HOME=$work/home/.local/share \
    XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache KVN_AUDIO_BACKEND=null
command=("$kavren" --user-data "$work/data" --eval "$here/audio_recorder/killed.js" --eval-wait 0)
if [ -z "${DISPLAY:-}" ]; then
    command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
fi
"${command[@]}" >output.txt 2>errors.txt &
runner=$!
for _ in $(seq 1 300); do
    grep -q "^\[log\] " output.txt 2>/dev/null && break
    sleep 0.1
done
grep -q "^\[log\] recording" output.txt || { echo "no take started"; cat output.txt errors.txt; kill $runner; exit 1; }
sleep 8
program=$(pgrep -f -n -- "--user-data $work/data")  # the program itself, under xvfb-run
[ -n "$program" ] || { echo "the program ended early"; cat output.txt errors.txt; exit 1; }
kill -KILL "$program"
wait $runner 2>/dev/null

shopt -s nullglob
files=(killed/*" - Killed.wav")
[ "${#files[@]}" = 1 ] || { echo "want one killed/<stamp> - Killed.wav, found ${#files[@]}"; exit 1; }
wav=${files[0]}
size=$(stat -c %s "$wav")
claimed=$(od -An -tu4 -j 40 -N4 "$wav" | tr -d ' ')
on_disk=$((size - 44))
echo "data on disk $on_disk bytes, header claims $claimed"
((claimed <= on_disk)) || { echo "the header claims more than the file holds"; exit 1; }
((on_disk - claimed <= 5 * 288000 + 288000)) || { echo "the header lags by more than 5 s"; exit 1; }
((claimed >= 288000)) || { echo "the header was never refreshed"; exit 1; }
${FFPROBE:-ffprobe} -v error -show_entries stream=codec_name -of default=nw=1:nk=1 "$wav" | grep -qx pcm_s24le ||
    { echo "ffprobe cannot read it"; exit 1; }
echo "killed take ok"
