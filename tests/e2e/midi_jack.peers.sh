#!/bin/bash
# For midi_jack.js: a JACK server of its own on the dummy driver, named
# by the script's JACK_DEFAULT_SERVER (which the program gets too), the
# MIDI peer (KVN_MIDI_PEER) on it, and
# curl reading the program's /api XML (curl_client.sh: a request named
# "xml" gets "<status> <body>"). Without jackd or the peer,
# WORK/test-peers.json says why and the script skips.
#   midi_jack.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
work=$(pwd)
peers=$work/peers
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$work"
    for name in peer jackd; do
        [ -f "$peers/$name.pid" ] && kill -TERM "$(cat "$peers/$name.pid")" 2>/dev/null
        rm -f "$peers/$name.pid"
    done
    # The next run's server takes the same name: wait until this one has
    # taken its folder away (5 s at most).
    for _ in $(seq 100); do
        [ -e "/dev/shm/jack-$(id -u)/${JACK_DEFAULT_SERVER:-none}" ] || break
        sleep 0.05
    done
    exit 0
fi
mkdir -p "$peers"
skip() {
    echo "{\"skip\": \"$1\"}" >"$work/test-peers.json"
    exit 0
}
command -v jackd >/dev/null || skip "no jackd"
[ -x "${KVN_MIDI_PEER:-}" ] || skip "no MIDI peer program"
server=${JACK_DEFAULT_SERVER:-kvn-test-$$}
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 </dev/null >"$peers/jackd.log" 2>&1 &
echo $! >"$peers/jackd.pid"
# The peer is started again until the server takes it: jackd starts
# listening a moment after it was started (10 s at most).
for _ in $(seq 50); do
    (cd "$work" && exec "$KVN_MIDI_PEER") </dev/null >"$peers/peer.log" 2>&1 &
    echo $! >"$peers/peer.pid"
    while kill -0 "$(cat "$peers/peer.pid")" 2>/dev/null && [ ! -e "$work/ready.txt" ]; do
        sleep 0.05
    done
    [ -e "$work/ready.txt" ] && break
    sleep 0.2
done
[ -e "$work/ready.txt" ] || skip "jackd did not start: $(tail -n 2 "$peers/jackd.log" "$peers/peer.log" | tr '\n"' '  ')"
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}, \"server\": \"$server\"}" >"$work/test-peers.json"
fetch_xml() {
    local status
    status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$port/api/") || return
    { printf '%s ' "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$work" fetch_xml txt
echo "jackd $server, the MIDI peer and curl on port $port"
