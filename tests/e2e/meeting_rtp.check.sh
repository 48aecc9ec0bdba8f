#!/bin/bash
# meeting_rtp.js's judges (meeting_rtp/judge.py): pictures, statistics,
# and the program's RTCP as tshark reads it from the proxy's capture.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
/usr/bin/python3 "$here/meeting_rtp/judge.py" rtp all
