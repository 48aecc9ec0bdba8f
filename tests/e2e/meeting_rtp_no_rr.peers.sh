#!/bin/bash
# meeting_rtp_no_rr.js: the peers of meeting_rtp.js with one VP8 stream.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec bash "$here/meeting_rtp.peers.sh" "${1:-start}" vp8
