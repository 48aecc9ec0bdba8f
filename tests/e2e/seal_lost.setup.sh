#!/bin/bash
# For seal_lost.js, in WORK: settings whose web password is sealed, with
# the web and TCP servers on the run's ports, LAN-only, and a damaged seal
# key (a few bytes) in its place: the password cannot open.
set -eu
web=$(jq .web test-peers.json)
tcp=$(jq .tcp test-peers.json)
sealed="kvnseal1:$(head -c 60 /dev/urandom | base64 -w0)"
printf '%s' "$sealed" >sealed-password.txt
jq --argjson web "$web" --argjson tcp "$tcp" --arg password "$sealed" \
    '.web = {enabled: true, port: $web, password: $password, username: "admin", lanOnly: true, allowLocal: true,
             tcpEnabled: true, tcpPort: $tcp, tcpLanOnly: true}' data/settings.json >data/settings.new
mv data/settings.new data/settings.json
mkdir -p home/.config/Kavren
printf 'short' >home/.config/Kavren/seal.key
chmod 600 home/.config/Kavren/seal.key
