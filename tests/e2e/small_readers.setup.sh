#!/bin/bash
# For small_readers.js: a Custom script that declares a port with an empty
# label, and a call certificate and key that OpenSSL reads and Qt's TLS
# does not (its certificate spelt "BEGIN X509 CERTIFICATE"): a pair for
# every IPv4 address of this machine, good for a year otherwise.
set -eu
cat >labels.py <<'PY'
import kvn
kvn._ports.append({"name": "cam", "kind": "video", "label": ""})


def frame(f):
    pass
PY
names="DNS:localhost"
for address in $(ip -4 -o addr show | awk '{ print $4 }' | cut -d/ -f1); do
    names="$names,IP:$address"
done
openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=Kavren Call/O=Kavren" -addext "subjectAltName=$names" \
    -keyout data/call-key.pem -out cert.pem 2>/dev/null
openssl rsa -in data/call-key.pem -traditional -out data/call-key.pem 2>/dev/null
sed 's/BEGIN CERTIFICATE/BEGIN X509 CERTIFICATE/; s/END CERTIFICATE/END X509 CERTIFICATE/' cert.pem >data/call-cert.pem
chmod 600 data/call-key.pem data/call-cert.pem
cp data/call-cert.pem spelt-cert.pem
printf '%s' "$WORK" >work-folder.txt
