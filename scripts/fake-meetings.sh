#!/bin/bash
# Fake meetings to try the meeting windows with: one meeting of each service
# (Jitsi, Telemost, Teams, MTS Link), served by the fakes of the e2e
# sandbox (tests/e2e/meet, docs/meetings-sandbox.md) in a network and mount
# namespace of their own, with the program started inside it and the stand-in
# Zoom plug-in's simulated meeting beside them. It prints the link to paste
# for each meeting, and who is in it.
#
#   sudo -E scripts/fake-meetings.sh [--build DIR] [-- COMMAND [ARG...]]
#       Needs root: the namespace, its addresses and its own /etc/hosts and
#       /etc/ssl/certs (the system's certificates plus the run's test CA,
#       so the program trusts the fakes as it trusts any server). The
#       program (DIR/app/kavren, DIR "build" by default, or COMMAND) runs as the
#       user who called sudo, with that user's home and settings; -E keeps
#       the display. Everything stops when the program ends.
#   scripts/fake-meetings.sh start WORK | stop WORK
#       Inside a sandbox already made (tests/e2e/netns.sh run meet, which
#       the run above uses; the e2e "fake_meetings" does too): starts the
#       fakes with their logs in WORK and prints the links, or stops them.
#
# The fakes need the tests' packages (scripts/install-deps.sh --tests).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
e2e=$root/tests/e2e
fail() { echo "fake-meetings.sh: $*" >&2; exit 1; }

# The links, one meeting a line: service, link, who is in it.
print_links() {
    cat <<'LINKS'
Jitsi     https://meet.kavren.test/barroom             Alice (red camera), Bob (green camera)
Telemost  https://telemost.yandex.ru/j/12345678901     A (green camera), B (blue screen share)
Teams     https://teams.live.com/meet/4242424242?p=fake   P1 (red camera), P2 (green camera, blue screen share)
MTS Link  https://mtslink.kavren.test/j/123/456        p1 (red camera), p2 (green camera, blue screen share)
Zoom      Meeting ID 123 456 789 (simulated)           Anna (red camera), Ben (blue camera)
LINKS
}

stop_fakes() {
    local work=$1
    [ -d "$work" ] || return 0
    bash "$e2e/meet/jitsi_peers.sh" stop "$work"
    bash "$e2e/meet/telemost_peers.sh" stop "$work"
    (cd "$work" && bash "$e2e/teams_join.peers.sh" stop && bash "$e2e/mtslink_join.peers.sh" stop)
}

start_fakes() {
    local work=$1
    [ -n "${KVN_MEET_DIR:-}" ] || fail "start runs inside the meeting sandbox (tests/e2e/netns.sh run meet)"
    mkdir -p "$work" || fail "no folder $work"
    # Jitsi with its bridge: Alice's and Bob's cameras on.
    KVN_MEET_BRIDGE=1 bash "$e2e/meet/jitsi_peers.sh" start "$work" >/dev/null || fail "the Jitsi fakes did not start"
    bash "$e2e/meet/telemost_peers.sh" start "$work" >/dev/null || fail "the Telemost fake did not start"
    (cd "$work" && bash "$e2e/teams_join.peers.sh" start) || fail "the Teams fake did not start"
    # A guest is let in, registered and admitted by the fake itself.
    echo '{"guest": "token", "auto": true}' >"$work/teams-knobs.json"
    (cd "$work" && MTSLINK_FAKE_MEDIA=1 bash "$e2e/mtslink_join.peers.sh" start) || fail "the MTS Link fake did not start"
    echo "Fake meetings are up (logs in $work). Paste a link into the service's Setup or Add Input page:"
    print_links
}

case "${1:-}" in
start)
    [ $# -eq 2 ] || fail "usage: fake-meetings.sh start WORK"
    start_fakes "$2"
    exit
    ;;
stop)
    [ $# -eq 2 ] || fail "usage: fake-meetings.sh stop WORK"
    stop_fakes "$2"
    exit 0
    ;;
esac

build=$root/build
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case "$1" in
    --build) [ $# -ge 2 ] || fail "--build needs a folder"; build=$(cd "$2" 2>/dev/null && pwd) || fail "no folder $2"; shift 2 ;;
    --inside) inside=1; shift ;;
    *) fail "usage: sudo -E fake-meetings.sh [--build DIR] [-- COMMAND [ARG...]]" ;;
    esac
done
[ "${1:-}" = -- ] && shift
command=("$@")
[ ${#command[@]} -gt 0 ] || command=("$build/app/kavren")

if [ "${inside:-}" != 1 ]; then
    [ "$(id -u)" = 0 ] || fail "needs root for its network namespace: sudo -E $0 $*"
    unshare --net --mount true 2>/dev/null || fail "cannot make a network namespace here (unshare --net --mount)"
    [ -x "${command[0]}" ] || command -v "${command[0]}" >/dev/null || fail "no program ${command[0]} (make build)"
    exec bash "$e2e/netns.sh" run meet -- bash "$0" --build "$build" --inside -- "${command[@]}"
fi

work=$(mktemp -d /tmp/kavren-fake-meetings.XXXXXX) || fail "no working folder"
trap 'stop_fakes "$work"' EXIT
start_fakes "$work" || exit 1
# Zoom: the stand-in plug-in, always in its simulated meeting.
export KVN_ZOOM_PLUGIN=$build/zoom-plugin/kvnzoom.exe KVN_ZOOM_SIMULATE=1
if [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" != 0 ]; then
    home=$(getent passwd "$SUDO_UID" | cut -d: -f6)
    HOME=$home setpriv --reuid="$SUDO_UID" --regid="$SUDO_GID" --init-groups -- "${command[@]}"
else
    "${command[@]}"
fi
