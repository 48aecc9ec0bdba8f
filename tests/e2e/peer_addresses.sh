# Sourced by the peer scripts of "// netns:" runs whose peers stand for many
# machines: peer_addresses PREFIX FIRST LAST adds PREFIX.FIRST ...
# PREFIX.LAST (each a /32) on the peers' side of the veth pair (kvn1), and
# fails when one cannot be added.
peer_addresses() {
    local n
    for n in $(seq "$2" "$3"); do
        ip addr add "$1.$n/32" dev kvn1 || { echo "no peer address $1.$n"; return 1; }
    done
}
