#!/bin/bash
# For zoom_account.js (in its network namespace, with the run's test CA
# and api.zoom.test as the peers' address): the fake Kavren server and Zoom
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
[ -n "${KVN_NETNS_CA:-}" ] || { echo "zoom_account.peers.sh: no test CA (netns word tls)" >&2; exit 1; }
. "$here/free_port.sh"
port=$(free_port)
openssl req -newkey rsa:2048 -nodes -subj "/CN=api.zoom.test" -keyout rest.key -out rest.csr 2>/dev/null
printf 'subjectAltName=DNS:api.zoom.test\nextendedKeyUsage=serverAuth\n' >rest.ext
openssl x509 -req -in rest.csr -CA "$KVN_NETNS_CA/ca.crt" -CAkey "$KVN_NETNS_CA/ca.key" -CAcreateserial \
    -days 1 -extfile rest.ext -out rest.crt 2>/dev/null || { echo "no certificate for api.zoom.test" >&2; exit 1; }
echo '{"rest": "https://api.zoom.test/v2"}' >zoom-rest.json
echo "{\"kavren\": {\"port\": $port}}" >test-peers.json
mkdir -p bin
cat >bin/xdg-open <<XDG
#!/bin/bash
echo "\$1" >>"$work/xdg-open.log"
curl -s -f -m 10 -o /dev/null "\$1" &
XDG
chmod +x bin/xdg-open
/usr/bin/python3 "$here/zoom_account/fake_zoom.py" "$work" "$port" rest.crt rest.key >fake-zoom.out 2>&1 &
echo $! >fake-zoom.pid
for _ in $(seq 100); do
    [ -f fake-zoom.ready ] && exit 0
    sleep 0.05
done
echo "zoom_account.peers.sh: the fake did not start" >&2
cat fake-zoom.out >&2
exit 1
