#!/bin/bash
# After telemost_vpn.js: the one log line of the route past the tunnel.
set -eu
n=$(grep -c "Telemost: the default route is a VPN tunnel — media goes directly from 10.99.1.2" "$WORK/output.txt" "$WORK/errors.txt" | awk -F: '{ s += $2 } END { print s }')
[ "$n" = 1 ] || { echo "expected the VPN line once, saw it $n times"; exit 1; }
echo "telemost_vpn: media goes past the tunnel"
