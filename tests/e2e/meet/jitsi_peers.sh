#!/bin/bash
# The fake Jitsi deployments of the meeting sandbox (netns.sh "meet"), for
# the Jitsi e2e scripts' peer scripts:
#   jitsi_peers.sh start|stop WORK
# start: prosody on a configuration of its own (WORK/prosody: anonymous
# login on meet.kavren.test and meet.jitsi, mod_websocket over TLS on
# xmpp.kavren.test:443, a MUC per domain, the two focus components; the
# packaged service is never used), the fake focus of each domain
# (focus.py), the web side (jitsi_fake.py: config.js, Kontur Talk REST, the
# WebSocket relay) and Alice (occupant.py) in barroom. Logs: prosody.log,
# web.jsonl, focus.jsonl, focus-ktalk.jsonl. Waits until Alice is in.
# While running, the script's requests WORK/meet-control/<n>-<what>.req
# (what: "stop-prosody", "start-prosody") are carried out and answered by
# <n>.done.
set -u
action=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../remote_priority.sh"
py="${remote[*]} /usr/bin/python3"
pids=$work/meet-pids

stop_all() {
    [ -f "$work/meet-control.pid" ] && kill "$(cat "$work/meet-control.pid")" 2>/dev/null
    if [ -f "$pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null; done <"$pids"
        rm -f "$pids"
    fi
    stop_prosody
}

stop_prosody() {
    local pidfile=$work/prosody/prosody.pid
    [ -f "$pidfile" ] || return 0
    # Killed outright: a server that is gone, its sockets closed by the system.
    kill -KILL "$(cat "$pidfile")" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$(cat "$pidfile")" 2>/dev/null || break; sleep 0.05; done
    rm -f "$pidfile"
}

start_prosody() {
    "${remote[@]}" prosody --config "$work/prosody/prosody.cfg.lua" -F >>"$work/prosody.out" 2>&1 </dev/null &
    echo $! >"$work/prosody/prosody.pid"
    for _ in $(seq 200); do
        (exec 3<>/dev/tcp/127.0.0.1/5347) 2>/dev/null && (exec 3<>/dev/tcp/10.99.0.2/443) 2>/dev/null && return 0
        sleep 0.05
    done
    echo "prosody did not start: $(tail -5 "$work/prosody.out")" >&2
    return 1
}

write_config() {
    mkdir -p "$work/prosody/data" "$work/prosody/certs"
    local cert=$KVN_MEET_DIR/server.crt key=$KVN_MEET_DIR/server.key name
    # Prosody picks its certificate by the name the client asks for.
    for name in xmpp.kavren.test meet.kavren.test meet.jitsi; do
        cp "$cert" "$work/prosody/certs/$name.crt"
        cp "$key" "$work/prosody/certs/$name.key"
    done
    cat >"$work/prosody/prosody.cfg.lua" <<LUA
run_as_root = true
data_path = "$work/prosody/data"
plugin_paths = { "$here/prosody" }
certificates = "$work/prosody/certs"
log = { { levels = { min = "info" }, to = "file", filename = "$work/prosody.log" } }
modules_enabled = { "saslauth", "tls", "disco", "ping", "http", "websocket" }
modules_disabled = { "s2s" }
c2s_interfaces = { "10.99.0.2" }
c2s_ports = { 5222 }
c2s_require_encryption = false
http_ports = { }
https_interfaces = { "10.99.0.2" }
https_ports = { 443 }
https_ssl = { certificate = "$cert", key = "$key" }
ssl = { certificate = "$cert", key = "$key" }
http_default_host = "meet.kavren.test"
consider_websocket_secure = true
component_interfaces = { "127.0.0.1" }
component_ports = { 5347 }
storage = "memory"
VirtualHost "meet.kavren.test"
    authentication = "anonymous"
    http_host = "xmpp.kavren.test"
VirtualHost "meet.jitsi"
    authentication = "anonymous"
Component "conference.meet.kavren.test" "muc"
    modules_enabled = { "kvn_members" }
    muc_room_locking = false
Component "muc.meet.jitsi" "muc"
    muc_room_locking = false
Component "focus.meet.kavren.test"
    component_secret = "focus-secret"
Component "focus.meet.jitsi"
    component_secret = "focus-secret"
LUA
}

control_loop() {
    local n=1
    mkdir -p "$work/meet-control"
    while :; do
        local request
        request=$(ls "$work"/meet-control/$n-*.req 2>/dev/null | head -1)
        if [ -z "$request" ]; then sleep 0.05; continue; fi
        case "$request" in
        *-stop-prosody.req) stop_prosody ;;
        *-start-prosody.req) start_prosody ;;
        esac
        touch "$work/meet-control/$n.done"
        n=$((n + 1))
    done
}

if [ "$action" = stop ]; then
    stop_all
    exit 0
fi
[ -n "${KVN_MEET_DIR:-}" ] || { echo "jitsi_peers.sh runs in the meeting sandbox (// netns: meet)" >&2; exit 1; }
write_config
start_prosody || exit 1
: >"$pids"
$py "$here/focus.py" focus.meet.kavren.test focus-secret "$work/focus.jsonl" >"$work/focus.out" 2>&1 </dev/null &
echo $! >>"$pids"
$py "$here/focus.py" focus.meet.jitsi focus-secret "$work/focus-ktalk.jsonl" >"$work/focus-ktalk.out" 2>&1 </dev/null &
echo $! >>"$pids"
$py "$here/jitsi_fake.py" "$KVN_MEET_DIR/server.crt" "$KVN_MEET_DIR/server.key" "$work/web.jsonl" \
    >"$work/web.out" 2>&1 </dev/null &
echo $! >>"$pids"
alice_sources='{"alice-a0":{"muted":false},"alice-v0":{"muted":true},"alice-v1":{"muted":false}}'
# KVN_MEET_BRIDGE=1: the focus is the bridge too; Alice's camera is on,
# Bob (camera and sound) is in the room, and Mallory (resource "focus", in
# no room) waits for an address to offer a session to.
[ "${KVN_MEET_BRIDGE:-}" = 1 ] && alice_sources='{"alice-a0":{"muted":false},"alice-v0":{"muted":false}}'
$py "$here/occupant.py" meet.kavren.test barroom@conference.meet.kavren.test alice Alice \
    "$alice_sources" "$work/alice.in" >"$work/alice.out" 2>&1 </dev/null &
echo $! >>"$pids"
if [ "${KVN_MEET_BRIDGE:-}" = 1 ]; then
    for _ in $(seq 200); do [ -f "$work/alice.in" ] && break; sleep 0.05; done
    # KVN_MEET_BOB_SOURCES replaces Bob's SourceInfo (a screen share, say).
    bob_sources='{"bob-a0":{"muted":false},"bob-v0":{"muted":false}}'
    [ -n "${KVN_MEET_BOB_SOURCES:-}" ] && bob_sources=$KVN_MEET_BOB_SOURCES
    $py "$here/occupant.py" meet.kavren.test barroom@conference.meet.kavren.test bob Bob \
        "$bob_sources" "$work/bob.in" >"$work/bob.out" 2>&1 </dev/null &
    echo $! >>"$pids"
    $py "$here/occupant.py" meet.kavren.test - mallory Mallory '{}' "$work/mallory.in" \
        >"$work/mallory.out" 2>&1 </dev/null &
    echo $! >>"$pids"
fi
for _ in $(seq 200); do
    [ -f "$work/alice.in" ] && (exec 3<>/dev/tcp/10.99.0.1/443) 2>/dev/null && break
    sleep 0.05
done
[ -f "$work/alice.in" ] || { echo "Alice did not get in: $(tail -5 "$work/alice.out")" >&2; stop_all; exit 1; }
if [ "${KVN_MEET_BRIDGE:-}" = 1 ]; then
    for _ in $(seq 200); do [ -f "$work/bob.in" ] && [ -f "$work/mallory.in" ] && break; sleep 0.05; done
    [ -f "$work/bob.in" ] && [ -f "$work/mallory.in" ] || { echo "Bob or Mallory did not get in" >&2; stop_all; exit 1; }
fi
control_loop </dev/null >/dev/null 2>&1 &
echo $! >"$work/meet-control.pid"
echo "the fake Jitsi deployments are up"
