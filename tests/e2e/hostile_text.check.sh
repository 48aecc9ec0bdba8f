#!/bin/bash
# Judges the files hostile_text.js left: each save read strictly as UTF-8
# and JSON (the recorded macro and the raw shortcuts written repaired), the
# last GET /api well-formed for xmllint, and the log: only the shortcuts'
# raw bytes needed the writer's repair, never a text of the show.
set -eu
cd "${WORK:-.}"
xmllint --noout api.xml || { echo "hostile_text: GET /api is not well-formed XML" >&2; exit 1; }
/usr/bin/python3 - <<'PY'
import json, sys
shapes = json.load(open("shapes.json"))
files = {}
for name in ("data/last.kavr", "data/settings.json", "good.kavr", "after.kavr"):
    try:
        files[name] = json.loads(open(name, "rb").read().decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        sys.exit("hostile_text: %s is not UTF-8 JSON: %s" % (name, e))
settings = files["data/settings.json"]
keys = [s.get("value") for s in settings.get("shortcuts", []) if s.get("key", "").startswith("F1")]
if keys != shapes["expected"]["key"]:
    sys.exit("hostile_text: the shortcuts in settings.json: %r" % keys)
macros = [m for m in settings.get("ext", {}).get("macros", {}).get("macros", []) if m.get("name") == "Hostile"]
steps = [s.get("value") for s in macros[0]["steps"]] if macros else None
if steps != shapes["expected"]["osc"]:
    sys.exit("hostile_text: the recorded macro's steps in settings.json: %r" % steps)
print("hostile_text: last.kavr, settings.json and both presets are UTF-8 JSON; macro and shortcuts repaired")
PY
log=$(cat output.txt errors.txt data/logs/kavren.log 2>/dev/null)
if grep -q 'json: the text at "/state' <<<"$log"; then
    echo "hostile_text: a text of the show needed the writer's repair: $(grep 'json: the text at "/state' <<<"$log" | head -3)" >&2
    exit 1
fi
grep -q 'json: the text at "/shortcuts/' <<<"$log" \
    || { echo "hostile_text: no log line for the shortcuts written repaired" >&2; exit 1; }
echo "hostile_text: every road repaired its texts before the show held them"
