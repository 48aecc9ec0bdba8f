#!/bin/bash
# The file stream went to the free name beside the file in the way.
set -u
. "$(dirname "$0")/stream_checks.sh"
stream_codecs "taken 2.ts" h264 aac
