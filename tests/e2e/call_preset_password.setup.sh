#!/bin/bash
# For call_preset_password.js, in WORK: its folder's name, the recording
# folder, and in it a preset with a Video Call input open to every guest
# that another account may have written (others.kavr: uid 4242's as root,
# else one any account may write).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings
printf '%s' '{"format": "Kavren-preset", "version": "1.0.30", "state": {"inputs": [{"key": "theirs", "type": "VideoCall", "title": "Kavren Call", "source": {"call": {"password": ""}}}]}}' >recordings/others.kavr
if [ "$(id -u)" = 0 ]; then
    chown 4242:4242 recordings/others.kavr
    chmod 0644 recordings/others.kavr
else
    chmod 0666 recordings/others.kavr
fi
