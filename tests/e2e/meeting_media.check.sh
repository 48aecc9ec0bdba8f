#!/bin/bash
# meeting_media.js's judges (meeting_media/judge.py).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
/usr/bin/python3 "$here/meeting_media/judge.py" media
