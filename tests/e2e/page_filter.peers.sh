#!/bin/bash
# For page_filter.js: free ports for a LAN listener's TCP and UDP and a
# probe (WORK/test-peers.json), a counter of what reaches them on the wire
# (wire_counter.py, WORK/packets.json), and the network namespace of a
# process read from outside when WORK/host-pid names it (WORK/host-ns: its
# namespace and this one's, the program's).
#   page_filter.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM "$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r tcp udp probe <<<"$(free_ports 3)"
echo "{\"tcp\": $tcp, \"udp\": $udp}" >"$work/test-peers.json"
peer=$(cat <<'PY'
import os, sys, time
work, tcp, udp, probe = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, sys.argv[5])
from wire_counter import WireCounter
wire = WireCounter(work, "packets.json", [tcp], [udp], probe)
wire.prove("10.77.0.2")
while not os.path.exists(os.path.join(work, "host-pid")):
    time.sleep(0.05)
pid = open(os.path.join(work, "host-pid")).read().strip()
with open(os.path.join(work, "host-ns.part"), "w") as f:
    f.write(os.readlink("/proc/%s/ns/net" % pid) + " " + os.readlink("/proc/self/ns/net"))
os.replace(os.path.join(work, "host-ns.part"), os.path.join(work, "host-ns"))
while True:
    time.sleep(1)
PY
)
/usr/bin/python3 -c "$peer" "$work" "$tcp" "$udp" "$probe" "$(dirname "${BASH_SOURCE[0]}")" </dev/null >"$work/peer.log" 2>&1 &
echo $! >"$work/peer.pid"
echo "the LAN listener's ports: tcp $tcp, udp $udp"
