#!/bin/bash
# For gt_package_changed.js: two GT title packages of one picture each, red
# and blue, of the same size and the same modification time, the red one
# as title.gtzip.
set -eu
python3 - <<'PY'
import struct, zipfile, zlib
def png(rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * 8 for _ in range(8))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))
document = ('<Composition Width="1920" Height="1080"><Image Name="Logo" Location="100,100" Dimensions="400,400">'
            '<Image.Bitmap><Bitmap Source="art\\\\logo.png"/></Image.Bitmap></Image></Composition>')
resources = '<resources><resource filename="art\\\\logo.png"><source guid="g1"/></resource></resources>'
for name, rgb in (("red.gtzip", (200, 0, 0)), ("blue.gtzip", (0, 0, 200))):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_STORED) as z:
        for entry, data in (("document.xml", document), ("resources.xml", resources), ("g1", png(rgb))):
            info = zipfile.ZipInfo(entry, date_time=(2026, 1, 1, 0, 0, 0))
            z.writestr(info, data)
PY
[ "$(stat -c %s red.gtzip)" = "$(stat -c %s blue.gtzip)" ] || { echo "the packages differ in size"; exit 1; }
touch -d '2026-01-01 12:00:00' red.gtzip
touch -r red.gtzip blue.gtzip
cp -p red.gtzip title.gtzip
printf '%s' "$WORK" >work-folder.txt
