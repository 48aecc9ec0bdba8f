# Cancel in the shortcut editor left settings.json byte for byte as it was.
set -eu
cmp -s before-cancel.json after-cancel.json || { echo "Cancel changed settings.json"; exit 1; }
jq -e '.shortcuts | length == 4' after-cancel.json >/dev/null || { echo "the copies miss the shortcuts"; exit 1; }
echo "Cancel stored nothing"
