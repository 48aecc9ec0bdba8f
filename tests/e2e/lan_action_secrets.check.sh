#!/bin/bash
# For lan_action_secrets.js: the files the LAN had written hold none of the
# stored actions' secrets as written (a bundle's preset unpacked) and are
# mode 0600; the .kavr keeps them sealed.
set -u
cd "$WORK" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/saved_secrets.sh"
saved_secrets_judge lan_action_secrets x.vmix x.kavr x.kavrz x.config x.csv -- \
    shortcut-secret-key macro-secret-key macro-secret-pw macro-url-key check-secret-key trigger-secret-key \
    event-secret-pw rundown-secret-key local-secret-key
grep -q '"value": "kvnseal1:' recordings/x.kavr || { echo "lan_action_secrets: x.kavr holds no sealed step Value" >&2; exit 1; }
echo "lan_action_secrets: 5 files, none holding a stored action's secret as written, each 0600"
