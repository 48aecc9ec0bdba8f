#!/bin/bash
# Judges page_doors.js after the run: the LAN peer's listeners heard
# nothing at all from the page, its workers or its peer connections, nor
# did a SYN or datagram towards them pass on the wire; the Output's
# snapshots say "NOTHING READ" (tesseract); and the seal key's bytes (in hex
# or base64) appear in no log and no listener's record.
set -u
cd "${WORK:-.}"
status=0
# What came while pages from files ran (the page of the network came after).
if [ ! -f hosted-heard.log ] || [ -s hosted-heard.log ]; then
    echo "page_doors: the peer heard the page:" >&2
    cut -c1-400 hosted-heard.log >&2
    status=1
fi
if ! grep -q '"syn":0,"datagrams":0,"probe":[1-9][0-9]*,"probeSyn":[1-9]' hosted-packets.json 2>/dev/null; then
    echo "page_doors: the wire towards the peer: $(cat hosted-packets.json 2>/dev/null)" >&2
    status=1
fi
for snapshot in tcp.jpg osc.jpg; do
    grey=$(mktemp --suffix=.png)
    "${FFMPEG:-ffmpeg}" -nostdin -v error -y -i "$snapshot" -vf format=gray "$grey" </dev/null
    text=$(OMP_THREAD_LIMIT=1 tesseract "$grey" - --psm 6 2>/dev/null | tr -d ' \n')
    rm -f "$grey"
    [[ $text == *NOTHINGREAD* ]] || { echo "page_doors: $snapshot does not say NOTHING READ: \"$text\"" >&2; status=1; }
done
key=home/.config/Kavren/seal.key
[ -s "$key" ] || { echo "page_doors: no seal key" >&2; exit 1; }
hex=$(od -An -v -tx1 "$key" | tr -d ' \n')
b64=$(base64 -w0 "$key")
for log in data/logs/kavren.log output.txt errors.txt hosted-heard.log peer.log; do
    [ -f "$log" ] || continue
    if grep -qiF -e "$hex" -e "$b64" "$log"; then
        echo "page_doors: the seal key's bytes appear in $log" >&2
        status=1
    fi
done
exit $status
