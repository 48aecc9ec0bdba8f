#!/bin/bash
# For telemost_vpn.js, inside its namespace: the default route through a
# tun device, and one veth adapter 10.99.1.2 (netns.sh's own pair goes, so
# that the adapter is the only physical one).
set -eu
ip link del kvn0 2>/dev/null || true
ip link add lanA type veth peer name lanAp
ip addr add 10.99.1.2/24 dev lanA
ip link set lanAp up
ip link set lanA up
ip tuntap add dev tun7 mode tun
ip addr add 10.8.0.2/24 dev tun7
ip link set tun7 up
ip route replace default dev tun7
