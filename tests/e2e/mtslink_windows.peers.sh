#!/bin/bash
# For mtslink_windows.js: the fake MTS Link REST interface of mtslink_join.js
# (meet/mtslink_fake.py), which logs the join chain the windows start.
#   mtslink_windows.peers.sh start|stop        (in WORK)
exec /bin/bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mtslink_join.peers.sh" "$@"
