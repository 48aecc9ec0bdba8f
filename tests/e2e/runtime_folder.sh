#!/bin/bash
# A run-time folder that another account made first (<temp>/kavren-<uid>,
# owned by uid 4242, open to all) is not used: the program logs it and
# takes a fresh one of its own (kavren-<uid>.XXXXXX, mode 0700), where its
# single-instance socket lives, and a second start still hands its file to
# the running program and ends; kavren-vcam and kvn-netvideo-sim, started
# by hand, find that same folder; nothing lands in the other account's.
#   runtime_folder.sh <kavren> <kavren-vcam> <kvn-netvideo-sim> <work folder>
set -u
kavren=${1:?program} reader=${2:?kavren-vcam} netsim=${3:?kvn-netvideo-sim} work=${4:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ]; then
    echo "SKIP a folder of another account needs root to make"
    exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
rm -rf "$work"
mkdir -p "$work/data" "$work/home" "$work/tmp"
cd "$work" || exit 1
# The e2e settings, with the single-instance check on.
. "$here/free_port.sh"
own_ports_settings "$here/settings.json" data/own-ports.json
jq '.options.multipleInstances = false' data/own-ports.json >data/settings.json
rm data/own-ports.json
uid=$(id -u)
taken=$work/tmp/kavren-$uid
mkdir "$taken"
chmod 777 "$taken"
chown 4242:4242 "$taken"
unset XDG_RUNTIME_DIR KVN_NETSIM_DIR
export HOME=$work/home TMPDIR=$work/tmp XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
    XDG_CACHE_HOME=$work/home/.cache KVN_AUDIO_BACKEND=null
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done' EXIT
fail() {
    echo "runtime_folder: $*"
    cat first.txt first-errors.txt second.txt 2>/dev/null | tail -40
    exit 1
}

"$kavren" --user-data "$work/data" --eval "$here/runtime_folder/first.js" --eval-wait 0 \
    --snapshot first.png --quit-after-snapshot >first.txt 2>first-errors.txt &
first=$!
pids+=("$first")
for _ in $(seq 600); do
    grep -q '^\[log\] up' first.txt 2>/dev/null && break
    kill -0 "$first" 2>/dev/null || fail "the first program ended early"
    sleep 0.1
done
grep -q '^\[log\] up' first.txt || fail "the first program did not come up"

# The second start hands its file over and ends.
timeout 60 "$kavren" --user-data "$work/data" "$work/handed.kavr" >second.txt 2>&1
second=$?
[ "$second" = 0 ] || fail "the second start ended with $second"
grep -q '^\[eval\]' second.txt && fail "the second start ran a program of its own"
for _ in $(seq 300); do
    grep -q '^\[log\] handed' first.txt && break
    sleep 0.1
done
grep -q '^\[log\] handed' first.txt || fail "the first program was not handed the file"

fresh=$(find "$work/tmp" -maxdepth 1 -name "kavren-$uid.*" -type d)
[ "$(wc -l <<<"$fresh")" = 1 ] && [ -n "$fresh" ] || fail "not one fresh folder: '$fresh'"
[ "$(stat -c '%a %u' "$fresh")" = "700 $uid" ] || fail "the fresh folder is $(stat -c '%a %u' "$fresh")"
grep -q "Run-time folder: $taken belongs to another user or is open to others: using $fresh instead" \
    data/logs/kavren.log || fail "the log names neither folder"
find "$fresh" -maxdepth 1 -type s -name 'Kavren-*' | grep -q . || fail "no single-instance socket in $fresh"
touch judged
wait "$first" || fail "the first program ended with $?"
[ "$(cat "$work/home/.cache/kavren/runtime-folder")" = "$fresh" ] || fail "the kept path is not $fresh"

# Programs of the user started by hand meet in the same folder.
"$reader" list >reader.txt 2>&1 || fail "kavren-vcam list failed: $(cat reader.txt)"
[ -d "$fresh/Kavren Video 1" ] || fail "kavren-vcam did not use $fresh: $(ls -A "$fresh")"
"$netsim" list --proto ndi >netsim.txt 2>&1 || fail "kvn-netvideo-sim list failed: $(cat netsim.txt)"
[ "$(stat -c %a "$fresh/netsim" 2>/dev/null)" = 700 ] || fail "kvn-netvideo-sim did not use $fresh/netsim"
[ -z "$(ls -A "$taken")" ] || fail "something landed in the other account's folder: $(ls -A "$taken")"
[ "$(stat -c '%a %u' "$taken")" = "777 4242" ] || fail "the other account's folder was changed"
echo "the run-time folder of another account was passed over"
