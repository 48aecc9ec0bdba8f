#!/bin/bash
# For write_links.js, in WORK: its folder's name; the recording folder with
# another account's folder in it (shared/, uid 4242, as root only), whose
# own folder d.real (which it flips in and out of shared/d) holds its links
# to the user's ~/.ssh/authorized_keys at the names the writers use; the
# user's hidden folders; the replay's clip (replay_record.setup.sh).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings/shared/d.real home/.ssh home/.config/Kavren session
printf '%s' 'SSH KEY 4141' >home/.ssh/authorized_keys
chmod 700 home/.ssh
chmod 600 home/.ssh/authorized_keys
for i in $(seq 0 4); do
    for name in "still-$i.png" "show-$i.kavr" "e-$i.config" "r-$i.csv" "r-$i.json" "a-$i.csv"; do
        ln -s ../../../home/.ssh/authorized_keys "recordings/shared/d.real/$name"
    done
done
if [ "$(id -u)" = 0 ]; then
    chown -R -h 4242:4242 recordings/shared
fi
exec bash "$(dirname "${BASH_SOURCE[0]}")/replay_record.setup.sh"
