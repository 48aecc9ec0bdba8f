#!/bin/bash
# Judges preset_trust.js after the run: none of its secrets anywhere in the
# data folder (settings, presets, the Last Preset, history, logs, the as-run
# CSV), the saved presets or the program's output; the hundred inputs saved;
# and the saved preset opened on a fresh data folder with another seal key
# (preset_trust/second_run.js) has those fields empty and says so.
set -u
cd "${WORK:-.}"
work=$(pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
fail() { echo "preset_trust: $*" >&2; failures=$((failures + 1)); }

for f in data/last.kavr secrets.kavr data/logs/kavren.log; do
    [ -s "$f" ] || fail "no $f"
done
ls data/history/*/*.kavr >/dev/null 2>&1 || ls data/history/*.kavr >/dev/null 2>&1 || fail "no history version"
ls data/asrun/asrun-*.csv >/dev/null 2>&1 || fail "no as-run CSV"
grep -q 'rtmp://127.0.0.1:[0-9]*/live/\*\*\*\*' data/logs/kavren.log || fail "no masked stream address in the log"
for secret in Key-Zq81 Pw-Stream-77 Path-Key-55 Rtsp-Pass-9; do
    found=$(grep -rlF "$secret" data secrets.kavr hundred-saved.kavr output.txt errors.txt 2>/dev/null)
    [ -z "$found" ] || fail "$secret in the clear in: $(echo $found)"
done
python3 - <<'PY' || fail "the hundred inputs were not all saved"
import json
inputs = json.load(open("hundred-saved.kavr"))["state"]["inputs"]
assert len(inputs) == 100 and all(i["type"] == "Custom" for i in inputs), len(inputs)
assert inputs[99]["source"]["params"]["script"].endswith("/hundred.py")
PY

kavren=$(cd "$work/../../.." && pwd)/app/kavren
second=$work/second
rm -rf "$second"
mkdir -p "$second/home/run" "$second/data"
chmod 700 "$second/home/run"
cp "$work/work-folder.txt" "$second/"
(
    cd "$second" || exit 1
    export HOME=$second/home XDG_RUNTIME_DIR=$second/home/run XDG_DATA_HOME=$second/home/.local/share \
        XDG_CONFIG_HOME=$second/home/.config XDG_CACHE_HOME=$second/home/.cache
    command=("$kavren" --user-data "$second/data" --eval "$here/preset_trust/second_run.js" --eval-wait 0
        --snapshot snapshot.png --quit-after-snapshot)
    if [ -z "${DISPLAY:-}" ]; then
        command=(/usr/bin/xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
    fi
    /usr/bin/timeout 120 "${command[@]}" >output.txt 2>errors.txt
) || { fail "the second run failed"; cat "$second/output.txt" "$second/errors.txt" >&2; }
grep -q "^\[eval\] second run ok" "$second/output.txt" || { fail "the second run's script failed"; cat "$second/output.txt" >&2; }
[ "$failures" = 0 ] || exit 1
echo "preset_trust: no secret in the clear, the hundred saved, the carried preset opens with its secrets empty"
