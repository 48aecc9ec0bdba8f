# Sourced by the peer scripts: free_port prints a port nothing on this
# machine listens on (TCP or UDP), from a random start below the kernel's
# ephemeral range (32768 and up), which other tests' outgoing connections
# draw from: a port from there could be taken before the program binds it.
# Each port given is reserved for ten minutes in a folder every run on the
# machine shares: two runs starting side by side once drew the same port,
# and the later program could not listen on it.
free_port() {
    local port dir=${TMPDIR:-/tmp}/kvn-e2e-ports
    mkdir -p "$dir" 2>/dev/null
    find "$dir" -mindepth 1 -maxdepth 1 -mmin +10 -exec rm -rf {} + 2>/dev/null
    while :; do
        port=$((20000 + RANDOM % 12700))
        ss -Htuln "sport = :$port" | grep -q . && continue
        mkdir "$dir/$port" 2>/dev/null || [ ! -d "$dir" ] || continue
        echo "$port"
        return
    done
}

# free_ports N prints N free ports, all different, on one line.
free_ports() {
    local -a ports=()
    local port
    while [ ${#ports[@]} -lt "$1" ]; do
        port=$(free_port)
        [[ " ${ports[*]} " == *" $port "* ]] || ports+=("$port")
    done
    echo "${ports[*]}"
}

# own_ports_settings <in> <out>: the settings <in> with the web, TCP and
# call servers each on a free port of its own, written to <out>: a program
# listens for calls whatever its settings, and programs side by side would
# otherwise meet on the defaults.
own_ports_settings() {
    local web tcp call
    read -r web tcp call <<<"$(free_ports 3)"
    jq --argjson web "$web" --argjson tcp "$tcp" --argjson call "$call" \
        '.web.port = $web | .web.tcpPort = $tcp | .web.callPort = $call' "$1" >"$2"
}
