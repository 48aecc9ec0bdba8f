#!/bin/bash
# For virtual_camera.js: the frame buffer judge (vcam_judge.py, python3,
# reading and feeding the cameras as another program would; the camera
# libraries' folder in KVN_VCAM_LIBS), and curl as the client of the
# program's HTTP server (curl_client.sh): "api-<query>" asks /api/<path>.
#   virtual_camera.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    [ -f peers/judge.pid ] && kill "$(cat peers/judge.pid)" 2>/dev/null
    rm -f peers/judge.pid
    exit 0
fi
. "$here/free_port.sh"
mkdir -p peers
python3 -u "$here/vcam_judge.py" "$(pwd)" "${KVN_VCAM_LIBS:?KVN_VCAM_LIBS names the folder of the camera libraries}" \
    >peers/judge.out 2>&1 &
echo $! >peers/judge.pid
web=$(free_port)
echo "{\"http\": {\"port\": $web}}" >test-peers.json
fetch() {
    local name=$1 out=$2 dir=$3 status
    status=$(curl -s -S -m 20 -o "$dir/body" -w '%{http_code}' "http://127.0.0.1:$web/api/${name#api-}") || return
    { echo "$status"; cat "$dir/body"; } >"$out"
}
curl_client_start "$(pwd)" fetch txt
for _ in $(seq 100); do
    grep -q judging peers/judge.out 2>/dev/null && exit 0
    sleep 0.05
done
echo "the judge did not start: $(cat peers/judge.out)" >&2
exit 1
