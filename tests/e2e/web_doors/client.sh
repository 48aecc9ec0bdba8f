#!/bin/bash
# The clients of web_doors.js, inside the run's network namespace, each a
# curl whose status code is the finding: on loopback the program's own
# user without a login and another account of this computer (a uid made
# up for the run, through setpriv; "skip" where this does not run as root)
# without one; from the LAN peer (10.77.0.2) with the login but a Host of
# another site or of a port alone, and with the program's own address;
# from outside every LAN (203.0.113.7) with the login, keeping the answer.
# Each try would rename input 1; web_doors.js checks that none did.
#   client.sh <web port> <password> <result.json>
set -u
port=$1 password=$2 out=$3
program=10.77.0.1
rename="/api?Function=SetInputName&Input=1&Value=renamed"
code() { curl -s -o /dev/null -w '%{http_code}' -m 10 "$@"; }

for _ in $(seq 600); do
    [ "$(code "http://127.0.0.1:$port/api")" != 000 ] && break
    sleep 0.1
done
own=$(code "http://127.0.0.1:$port/api")
if [ "$(id -u)" = 0 ]; then
    other=$(setpriv --reuid=4242 --regid=4242 --clear-groups \
        curl -s -o /dev/null -w '%{http_code}' -m 10 "http://127.0.0.1:$port$rename")
else
    other=skip
fi
rebound=$(code -H "Host: evil.example:$port" "http://127.0.0.1:$port$rename")
lanEvil=$(code --interface 10.77.0.2 -u "admin:$password" -H "Host: evil.example" "http://$program:$port$rename")
lanPortOnly=$(code --interface 10.77.0.2 -u "admin:$password" -H "Host: :$port" "http://$program:$port$rename")
lanNoLogin=$(code --interface 10.77.0.2 "http://$program:$port$rename")
lanLogin=$(code --interface 10.77.0.2 -u "admin:$password" "http://$program:$port/api")
# From outside every LAN, with the login: the refusal's headers and text too.
folder=$(dirname "$out")
outside=$(curl -s -m 10 --interface 203.0.113.7 -u "admin:$password" -D "$folder/outside.head" -o "$folder/outside.body" \
    -w '%{http_code}' "http://$program:$port$rename")
printf '{"own": "%s", "other": "%s", "rebound": "%s", "lanEvil": "%s", "lanPortOnly": "%s", "lanNoLogin": "%s", "lanLogin": "%s", "outside": "%s"}\n' \
    "$own" "$other" "$rebound" "$lanEvil" "$lanPortOnly" "$lanNoLogin" "$lanLogin" "$outside" >"$out.part"
mv "$out.part" "$out"
