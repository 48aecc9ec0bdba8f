#!/bin/bash
# For zoom_install.js: the fake Kavren server of zoom_install/fake_offer.py
# offering the stand-in's package (KVN_ZOOM_PACKAGE), and the ZIPs the
# script installs from disk: the package itself, one with the plug-in a
# folder down, one with an entry "../x" and one whose entry is 10 GiB by
# its headers. Port in WORK/test-peers.json.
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
import struct, sys, zipfile
plugin = zipfile.ZipFile(sys.argv[1]).read("kvnzoom.exe")
with zipfile.ZipFile("zips/nested.zip", "w") as z:
    z.writestr("Kavren-Zoom-Plugin/kvnzoom.exe", plugin)
with zipfile.ZipFile("zips/escape.zip", "w") as z:
    z.writestr("kvnzoom.exe", plugin)
    z.writestr("../x", b"outside")
# One stored entry of 10 GiB by its (ZIP64) headers, its data a hole in a
# sparse file: a few KB on disk.
size = 10 << 30
name = b"kvnzoom.exe"
with open("zips/huge.zip", "wb") as f:
    extra = struct.pack("<HHQQ", 1, 16, size, size)
    f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra))
            + name + extra)
    f.seek(size, 1)
    directory = f.tell()
    extra = struct.pack("<HHQQQ", 1, 24, size, size, 0)
    entry = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name),
                        len(extra), 0, 0, 0, 0, 0xFFFFFFFF) + name + extra
    f.write(entry)
    end64 = f.tell()
    f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(entry), directory))
    f.write(struct.pack("<IIQI", 0x07064B50, 0, end64, 1))
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(entry), 0xFFFFFFFF, 0))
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
