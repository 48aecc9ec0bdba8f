#!/bin/bash
# For lan_saved_secrets.js: the files the LAN had written hold none of the
# operator's secrets as written (a bundle's preset unpacked), are mode 0600
# and, as root, another account (uid 4242) cannot read them.
set -u
cd "$WORK" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/saved_secrets.sh"
fail() { echo "lan_saved_secrets: $*" >&2; exit 1; }
names=(x.vmix x.kavr x.kavrz x.config x.json x.edl)
[ "$(id -u)" = 0 ] && names+=(other.vmix)
saved_secrets_judge lan_saved_secrets "${names[@]}" -- \
    call-secret-pw rtsp-secret-pw stream-secret-key stream-secret-pw url-secret-key web-secret-pw
# Sealed, not lost: our own files hold the call's password in the sealed form.
grep -q '"password": "kvnseal1:' recordings/x.kavr || fail "x.kavr holds no sealed call password"
echo "lan_saved_secrets: ${#names[@]} files, none holding a secret as written, each 0600"
