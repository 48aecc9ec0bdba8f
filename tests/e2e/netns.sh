#!/bin/bash
# Runs one end-to-end run in a network and mount namespace of its own, so
# that what it serves and dials meets only its own peers:
#   netns.sh run [WORD...] -- COMMAND...
# Inside: lo up, and a veth pair whose two ends both stay here, so that the
# program has host addresses that are not loopback and nothing leaves:
#   kvn0 10.77.0.1/24   the program's side
#   kvn1 10.77.0.2/24   the peers' side (a LAN address)
#        203.0.113.7/32 the peers' side, an address outside every LAN
# WORDs name extras a run asks for:
#   meet   the fake meeting deployments (meet/sandbox.sh): 10.99.0.1 and
#          10.99.0.2 on lo, a hosts file naming the deployments and a
#          certificate folder (the system's plus the run's test CA)
#          bind-mounted over /etc/hosts and /etc/ssl/certs; KVN_MEET_DIR
#          names the run's CA, server certificate and key
#          (docs/meetings-sandbox.md).
#   route  a default route through kvn0, for engines that gather no address
#          of their own without one (Chromium's peer connections); what it
#          carries goes to kvn1 and no further.
# Where the namespace cannot be made (no unshare, no privilege), the run is
# reported as skipped: "[eval] SKIP …" on standard output, exit 0.
set -u
[ "${1:-}" = run ] || { echo "usage: netns.sh run [WORD...] -- COMMAND..." >&2; exit 2; }
shift
words=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    words+=("$1")
    shift
done
[ "${1:-}" = -- ] || { echo "netns.sh: no command after --" >&2; exit 2; }
shift

if [ "${KVN_NETNS_INSIDE:-}" != 1 ]; then
    if ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
        echo "[eval] SKIP no network namespace here (unshare or ip missing)"
        exit 0
    fi
    if ! unshare --net --mount true 2>/dev/null; then
        echo "[eval] SKIP no network namespace here (unshare --net --mount refused)"
        exit 0
    fi
    export KVN_NETNS_INSIDE=1
    exec unshare --net --mount --fork bash "$0" run "${words[@]}" -- "$@"
fi

meet=0
route=0
for word in "${words[@]}"; do
    case "$word" in
    meet) meet=1 ;;
    route) route=1 ;;
    *) echo "netns.sh: unknown word \"$word\"" >&2; exit 2 ;;
    esac
done

fail() { echo "netns.sh: $*" >&2; exit 1; }
mount --make-rprivate / 2>/dev/null
ip link set lo up || fail "lo did not come up"
# Nothing may change under a browser once the run starts: chromium drops its
# requests with ERR_NETWORK_CHANGED when an address or a link changes. The
# pair gets no IPv6 (its link-local addresses turn valid a second after the
# link is up) and the run waits for both ends' carriers.
echo 1 2>/dev/null >/proc/sys/net/ipv6/conf/default/disable_ipv6
ip link add kvn0 type veth peer name kvn1 || fail "no veth pair"
ip addr add 10.77.0.1/24 dev kvn0
ip addr add 10.77.0.2/24 dev kvn1
ip addr add 203.0.113.7/32 dev kvn1
ip link set kvn0 up
ip link set kvn1 up
for _ in $(seq 200); do
    ip link show kvn0 | grep -q LOWER_UP && ip link show kvn1 | grep -q LOWER_UP && break
    sleep 0.01
done
ip link show kvn1 | grep -q LOWER_UP || fail "the veth pair has no carrier"
if [ "$route" = 1 ]; then
    ip route add default dev kvn0 || fail "no default route"
fi
if [ "$meet" = 1 ]; then
    export KVN_MEET_DIR
    KVN_MEET_DIR=$(mktemp -d /tmp/kvn-meet.XXXXXX) || fail "no folder for the meeting sandbox"
    bash "$(dirname "${BASH_SOURCE[0]}")/meet/sandbox.sh" "$KVN_MEET_DIR" || fail "the meeting sandbox was not made"
    "$@"
    result=$?
    rm -rf "$KVN_MEET_DIR"
    exit $result
fi
exec "$@"
