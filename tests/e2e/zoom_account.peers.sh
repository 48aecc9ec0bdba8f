#!/bin/bash
# For zoom_account.js (in the meeting sandbox of its network namespace,
# where api.zoom.test is 10.99.0.5): the fake Kavren server and Zoom
# REST API (zoom_account/fake_zoom.py), the REST address table the program
# reads while the harness runs (zoom-rest.json), and the user: an xdg-open
# in WORK/bin that fetches the sign-in address it is given and notes it in
# WORK/xdg-open.log. The Kavren server's port in WORK/test-peers.json.
#   zoom_account.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f fake-zoom.pid ] && kill "$(cat fake-zoom.pid)" 2>/dev/null
    exit 0
fi
[ -n "${KVN_MEET_DIR:-}" ] || { echo "zoom_account.peers.sh: no meeting sandbox (netns word meet)" >&2; exit 1; }
. "$here/free_port.sh"
port=$(free_port)
echo '{"rest": "https://api.zoom.test/v2"}' >zoom-rest.json
echo "{\"kavren\": {\"port\": $port}}" >test-peers.json
mkdir -p bin
cat >bin/xdg-open <<XDG
#!/bin/bash
echo "\$1" >>"$work/xdg-open.log"
curl -s -f -m 10 -o /dev/null "\$1" &
XDG
chmod +x bin/xdg-open
/usr/bin/python3 "$here/zoom_account/fake_zoom.py" "$work" "$port" "$KVN_MEET_DIR/server.crt" "$KVN_MEET_DIR/server.key" >fake-zoom.out 2>&1 &
echo $! >fake-zoom.pid
for _ in $(seq 100); do
    [ -f fake-zoom.ready ] && exit 0
    sleep 0.05
done
echo "zoom_account.peers.sh: the fake did not start" >&2
cat fake-zoom.out >&2
exit 1
