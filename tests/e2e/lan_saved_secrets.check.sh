#!/bin/bash
# For lan_saved_secrets.js: the files the LAN had written hold none of the
# operator's secrets as written (a bundle's preset unpacked), are mode 0600
# and, as root, another account (uid 4242) cannot read them.
set -u
cd "$WORK" || exit 1
fail() { echo "lan_saved_secrets: $*" >&2; exit 1; }
secrets=(call-secret-pw rtsp-secret-pw stream-secret-key stream-secret-pw url-secret-key web-secret-pw)
names=(x.vmix x.kavr x.kavrz x.config x.json x.edl)
[ "$(id -u)" = 0 ] && names+=(other.vmix)
for name in "${names[@]}"; do
    file=recordings/$name
    [ -f "$file" ] || fail "$file was not written"
    mode=$(stat -c %a "$file")
    [ "$mode" = 600 ] || fail "$file is mode $mode, not 600"
    if [ "$name" = x.kavrz ]; then
        text=$(unzip -p "$file" preset.kavr) || fail "$file: no preset in the bundle"
    else
        text=$(cat "$file")
    fi
    for secret in "${secrets[@]}"; do
        case "$text" in *"$secret"*) fail "$file holds $secret as written" ;; esac
    done
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=4242 --regid=4242 --clear-groups cat "$file" >/dev/null 2>&1 &&
            fail "another account reads $file"
    fi
done
# Sealed, not lost: our own files hold the call's password in the sealed form.
grep -q '"password": "kvnseal1:' recordings/x.kavr || fail "x.kavr holds no sealed call password"
echo "lan_saved_secrets: ${#names[@]} files, none holding a secret as written, each 0600"
