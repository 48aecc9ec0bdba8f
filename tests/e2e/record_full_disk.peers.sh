#!/bin/bash
# The small disk of record_full_disk.js: a 1 MiB tmpfs at WORK/disk, filled
# but for some 160 KiB, so that a recording fills it within seconds. Where
# nothing can be mounted, test-peers.json says why and the script skips.
#   record_full_disk.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
disk=$work/disk
if [ "${1:-}" = stop ]; then
    mountpoint -q "$disk" && umount "$disk"
    exit 0
fi
mountpoint -q "$disk" && umount "$disk"
mkdir -p "$disk"
if ! error=$(mount -t tmpfs -o size=1m,mode=0755 tmpfs "$disk" 2>&1); then
    printf '{"mounted": false, "reason": "%s"}\n' "$(printf '%s' "$error" | tr -d '"\\' | tr '\n' ' ')" >test-peers.json
    echo "no tmpfs: $error"
    exit 0
fi
free=$(df -B1 --output=avail "$disk" | tail -1)
dd if=/dev/zero of="$disk/filler" bs=4096 count=$(( (free - 160 * 1024) / 4096 )) status=none
echo '{"mounted": true}' >test-peers.json
echo "tmpfs at $disk, $(df -B1 --output=avail "$disk" | tail -1) bytes free"
