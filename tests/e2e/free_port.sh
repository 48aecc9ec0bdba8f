# Sourced by the peer scripts: free_port prints a port nothing on this
# machine listens on (TCP or UDP), from a random start.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        ss -Htuln "sport = :$port" | grep -q . || { echo "$port"; return; }
    done
}
