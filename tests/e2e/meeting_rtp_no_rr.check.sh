#!/bin/bash
# meeting_rtp_no_rr.js's judges: NACKs and no receiver report on the wire.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
/usr/bin/python3 "$here/meeting_rtp/judge.py" rtp no_rr
