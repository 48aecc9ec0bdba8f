# Sourced by the peer scripts: free_port prints a port nothing on this
# machine listens on (TCP or UDP), from a random start below the kernel's
# ephemeral range (32768 and up), which other tests' outgoing connections
# draw from: a port from there could be taken before the program binds it.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 12700))
        ss -Htuln "sport = :$port" | grep -q . || { echo "$port"; return; }
    done
}
