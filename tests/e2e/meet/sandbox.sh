#!/bin/bash
# The meeting sandbox inside netns.sh's namespace (word "meet"):
#   sandbox.sh DIR
# Makes the run's test CA and one server certificate for every name below
# in DIR (ca.crt, server.crt, server.key), adds 10.99.0.1 and 10.99.0.2 to
# lo, and bind-mounts over /etc/hosts a hosts file naming the fake
# deployments and over /etc/ssl/certs the system's certificates plus the
# test CA (hashed, and in the bundle). The program checks every
# certificate as usual: it trusts the fakes only because the CA is among
# the system's certificates here. A fake of another service adds its names
# to the table (docs/meetings-sandbox.md). The Teams fake answers the
# program's own Teams names too: outside the harness (scripts/fake-meetings.sh)
# the program reads no host table.
set -eu
dir=$1
# address  names
hosts_table='
10.99.0.1 meet.kavren.test plain.kavren.test big.kavren.test badws.kavren.test kavren.ktalk.ru
10.99.0.2 xmpp.kavren.test
10.99.0.3 telemost.yandex.ru telemost.yandex.com cloud-api.yandex.ru
10.99.0.4 goloom.kavren.test
10.99.0.5 api.zoom.test
10.99.0.6 teams.kavren.test teamsorg.kavren.test alt.kavren.test conv.teams.kavren.test conv.teamsorg.kavren.test push.teams.kavren.test relay.teams.kavren.test
10.99.0.6 teams.live.com teams.microsoft.com teams.cloud.microsoft api.flightproxy.teams.live.com api.flightproxy.teams.microsoft.com go.trouter.teams.microsoft.com worldaz.relay.teams.microsoft.com
10.99.0.7 mtslink.kavren.test
'
names=$(echo "$hosts_table" | awk 'NF { for (i = 2; i <= NF; i++) print $i }')

ip addr add 10.99.0.1/32 dev lo
ip addr add 10.99.0.2/32 dev lo
ip addr add 10.99.0.3/32 dev lo
ip addr add 10.99.0.4/32 dev lo
ip addr add 10.99.0.5/32 dev lo
ip addr add 10.99.0.6/32 dev lo
ip addr add 10.99.0.7/32 dev lo

cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj "/CN=Kavren meeting sandbox CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
san=$(echo "$names" | sed 's/^/DNS:/' | paste -sd, -)
echo "subjectAltName=$san" >server.ext
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=meet.kavren.test" 2>/dev/null
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 \
    -extfile server.ext 2>/dev/null
chmod 0644 server.key

{
    echo "127.0.0.1 localhost"
    echo "::1 localhost"
    echo "$hosts_table" | awk 'NF'
} >hosts
mkdir certs
cp -a /etc/ssl/certs/. certs/
cp ca.crt certs/kavren-sandbox-ca.pem
cat certs/ca-certificates.crt ca.crt >bundle.crt && rm -f certs/ca-certificates.crt && mv bundle.crt certs/ca-certificates.crt
openssl rehash certs 2>/dev/null || c_rehash certs >/dev/null
mount --bind "$dir/hosts" /etc/hosts
mount --bind "$dir/certs" /etc/ssl/certs
