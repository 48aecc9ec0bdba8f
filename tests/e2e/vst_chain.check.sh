#!/bin/bash
# Judges what vst_chain.js left: the master's WAV slice by slice (ffmpeg's
# astats), the VstDump line (jq), and a second run of the program that opens
# the saved preset and records the master again: ZamEQ2's stored state must
# raise the tone as it did in the first run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/wav_slices.sh"
failures=0
fail() { echo "vst_chain: $*" >&2; failures=$((failures + 1)); }

grep -q '^\[eval\] SKIP' output.txt && exit 0
shopt -s nullglob
takes=(take/*.wav)
[ "${#takes[@]}" = 1 ] || { echo "vst_chain: want one WAV in take/, found ${#takes[@]}" >&2; exit 1; }
wav=${takes[0]}
raised=$(sed -n 's/^\[log\] eq-gain //p' output.txt | head -1)
[ -n "$raised" ] || { echo "vst_chain: no eq-gain line" >&2; exit 1; }

plain=$(slice_peak "$wav" plain)
near "$plain" -20 0.1 || fail "the plain tone peaks at '$plain' dBFS, want -20"
gain=$(slice_peak "$wav" gain)
near "$gain" -26.02 0.1 || fail "with the gain on the master: '$gain' dBFS, want -26.02"
off=$(slice_peak "$wav" off)
near "$off" -20 0.1 || fail "with the gain switched off: '$off' dBFS, want -20"
eq=$(slice_peak "$wav" eq)
want=$(awk -v r="$raised" 'BEGIN { print -20 + r }')
near "$eq" "$want" 0.2 || fail "ZamEQ2's Master Gain $raised dB: '$eq' dBFS, want $want"
removed=$(slice_peak "$wav" removed)
near "$removed" -20 0.1 || fail "with ZamEQ2 removed: '$removed' dBFS, want -20"

line=$(sed -n 's/^\[vst\] \({.*\)$/\1/p' output.txt | tail -1)
jq -e '.hostApi == true and .supported == true and .failed == [] and
       ([.available[].name] == ["KvnGain", "ZamEQ2"]) and
       (.instances | length == 1) and .instances[0].owner == "master" and .instances[0].enabled == false and
       .instances[0].running == true and (.instances[0].params | map(.title) | index("Bypass")) != null' \
    <<<"$line" >/dev/null || fail "the VstDump line: $line"

# The saved preset in a run of its own.
kavren=$(cd "$WORK/../../.." && pwd)/app/kavren
again=$WORK/reopened
rm -rf "$again"
mkdir -p "$again/data" "$again/home/run" "$again/home/.config/Kavren"
chmod 700 "$again/home/run"
own_ports_settings "$here/settings.json" "$again/data/settings.json"
# The same user again: with another seal key the preset would be one made
# elsewhere, whose plug-ins linked into the folder wait for a leave.
cp -p "$WORK/home/.config/Kavren/seal.key" "$again/home/.config/Kavren/"
(
    cd "$again" || exit 1
    export HOME=$again/home XDG_RUNTIME_DIR=$again/home/run XDG_DATA_HOME=$again/home/.local/share \
        XDG_CONFIG_HOME=$again/home/.config XDG_CACHE_HOME=$again/home/.cache KVN_VST3_PATH=$WORK/vst3
    timeout 120 "$kavren" --user-data "$again/data" --eval "$here/vst_chain/reopen.js" --eval-wait 0 \
        --snapshot snapshot.png --quit-after-snapshot "$WORK/chain.kavr" >output.txt 2>errors.txt
) || { fail "the second run failed"; cat "$again/output.txt" "$again/errors.txt" >&2; }
grep -q '^\[eval\] reopened ok' "$again/output.txt" || { fail "the second run's script"; cat "$again/output.txt" >&2; }
takes=("$again"/take/*.wav)
if [ "${#takes[@]}" = 1 ]; then
    reopened=$(cd "$again" && slice_peak "${takes[0]}" reopened)
    near "$reopened" "$want" 0.2 || fail "the preset played again: '$reopened' dBFS, want $want"
else
    fail "the second run recorded ${#takes[@]} WAVs"
fi
exit $((failures > 0))
