#!/bin/bash
# Judges preset_plugins.js after the run: the TCP client's reply names the
# held plug-ins and AllowPresetProcesses; the preset saved while they were
# held kept all four slots as they were and carries no maker mark; and the
# KvnMarker libraries were loaded only by the program after the leave (each
# line of a mark is the command line of a process that loaded it: no scan
# child among them).
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "preset_plugins: $*" >&2; failures=$((failures + 1)); }

[ -f vst3/ZamComp.vst3/Contents/x86_64-linux/ZamComp.so ] || exit 0  # the script said SKIP
grep -q '^FUNCTION OK 3 VST3 plug-ins from outside your VST folders are held: .*AllowPresetProcesses' tcp-reply.txt ||
    fail "TCP reply: $(cat tcp-reply.txt 2>/dev/null)"
python3 - <<'PY' || fail "the preset saved while held lost something"
import json
doc = json.load(open("saved-held.kavr"))
assert "maker" not in doc, "a mark on a held save"
chain = doc["state"]["audio"]["fx"]["master"]["plugins"]
paths = [s["path"] for s in chain]
assert [s["id"] for s in chain] == ["zam", "outside", "relative", "linked"], chain
assert paths[2] == "rel/KvnMarker.vst3" and paths[1].endswith("/elsewhere/KvnMarker.vst3"), paths
PY
for folder in elsewhere rel vst3; do
    mark=$folder/KvnMarker.vst3/Contents/x86_64-linux/KvnMarker.so.loaded
    [ -s "$mark" ] || fail "$mark: never loaded after the leave"
    ! grep -q -- '--vst-scan' "$mark" 2>/dev/null || fail "$mark: a scan loaded it"
done
exit $((failures > 0))
