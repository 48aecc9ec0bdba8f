#!/bin/bash
# For zoom_install.js: the fake Kavren server of zoom_install/fake_offer.py
# offering the stand-in's package (KVN_ZOOM_PACKAGE), and the ZIPs the
# script installs from disk: the package itself, one with the plug-in a
# folder down and one with an entry "../x". Port in WORK/test-peers.json.
#   zoom_install.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f fake-offer.pid ] && kill "$(cat fake-offer.pid)" 2>/dev/null
    exit 0
fi
[ -f "${KVN_ZOOM_PACKAGE:-}" ] || { echo "zoom_install.peers.sh: no KVN_ZOOM_PACKAGE" >&2; exit 1; }
. "$here/free_port.sh"
port=$(free_port)
printf '%s' "$work" >work-folder.txt
echo "{\"kavren\": {\"port\": $port}}" >test-peers.json
echo '{"version": "1.2.0", "name": "Kavren-Zoom-Plugin-1.2.0.zip"}' >offer.json
mkdir -p zips
cp "$KVN_ZOOM_PACKAGE" zips/Kavren-Zoom-Plugin-1.2.0.zip
/usr/bin/python3 - "$KVN_ZOOM_PACKAGE" <<'PY'
import sys, zipfile
plugin = zipfile.ZipFile(sys.argv[1]).read("kvnzoom.exe")
with zipfile.ZipFile("zips/nested.zip", "w") as z:
    z.writestr("Kavren-Zoom-Plugin/kvnzoom.exe", plugin)
with zipfile.ZipFile("zips/escape.zip", "w") as z:
    z.writestr("kvnzoom.exe", plugin)
    z.writestr("../x", b"outside")
PY
/usr/bin/python3 "$here/zoom_install/fake_offer.py" "$work" "$port" "$KVN_ZOOM_PACKAGE" >fake-offer.out 2>&1 &
echo $! >fake-offer.pid
for _ in $(seq 100); do
    [ -f fake-offer.ready ] && exit 0
    sleep 0.05
done
echo "zoom_install.peers.sh: the fake did not start" >&2
cat fake-offer.out >&2
exit 1
