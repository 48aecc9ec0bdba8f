#!/bin/bash
# Runs one end-to-end run in a network and mount namespace of its own, so
# that what it serves and dials meets only its own peers:
#   netns.sh run [WORD...] -- COMMAND...
# Inside: lo up, and a veth pair whose two ends both stay here, so that the
# program has host addresses that are not loopback and nothing leaves:
#   kvn0 10.77.0.1/24   the program's side
#   kvn1 10.77.0.2/24   the peers' side (a LAN address)
#        203.0.113.7/32 the peers' side, an address outside every LAN
# WORDs name extras:
#   tls          a test CA of the run's own, trusted inside: the system's
#                certificate folder plus the CA (rehashed, and in the
#                bundle) bind-mounted over /etc/ssl/certs; its key and
#                certificate in $KVN_NETNS_CA (ca.key, ca.crt), for the
#                peers to sign their servers' certificates with;
#   host=NAME    NAME resolves to the peers' outside address 203.0.113.7
#                (a hosts file bind-mounted over /etc/hosts).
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

tls=
hosts=()
for word in "${words[@]}"; do
    case "$word" in
    tls) tls=1 ;;
    host=?*) hosts+=("${word#host=}") ;;
    *) echo "netns.sh: unknown word \"$word\"" >&2; exit 2 ;;
    esac
done

fail() { echo "netns.sh: $*" >&2; exit 1; }
mount --make-rprivate / 2>/dev/null
ip link set lo up || fail "lo did not come up"
ip link add kvn0 type veth peer name kvn1 || fail "no veth pair"
ip addr add 10.77.0.1/24 dev kvn0
ip addr add 10.77.0.2/24 dev kvn1
ip addr add 203.0.113.7/32 dev kvn1
ip link set kvn0 up
ip link set kvn1 up
# The addresses are usable at once (no duplicate address detection on IPv4).
extras=
if [ -n "$tls" ] || [ ${#hosts[@]} -gt 0 ]; then
    extras=$(mktemp -d /tmp/kvn-netns.XXXXXX) || fail "no folder for the extras"
fi
if [ -n "$tls" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kavren test CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$extras/ca.key" -out "$extras/ca.crt" 2>/dev/null || fail "no test CA"
    mkdir "$extras/certs"
    cp -a /etc/ssl/certs/. "$extras/certs/"
    cp "$extras/ca.crt" "$extras/certs/kavren-test-ca.pem"
    cat "$extras/ca.crt" >>"$extras/certs/ca-certificates.crt"
    openssl rehash "$extras/certs" >/dev/null 2>&1 || fail "the certificate folder was not rehashed"
    mount --bind "$extras/certs" /etc/ssl/certs || fail "the certificate folder was not mounted"
    export KVN_NETNS_CA=$extras
fi
if [ ${#hosts[@]} -gt 0 ]; then
    cp /etc/hosts "$extras/hosts"
    for host in "${hosts[@]}"; do
        echo "203.0.113.7 $host" >>"$extras/hosts"
    done
    mount --bind "$extras/hosts" /etc/hosts || fail "the hosts file was not mounted"
fi
if [ -z "$extras" ]; then
    exec "$@"
fi
"$@"
result=$?
rm -rf "$extras"
exit $result
