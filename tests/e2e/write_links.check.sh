#!/bin/bash
# For write_links.js, after the run: no file anywhere but where it was
# judged. ~/.ssh holds its key alone, unchanged; ~/.config/Kavren nothing a
# writer makes; no temporary of a write is left anywhere; every writer left
# files in the other account's folders (d and what it moved aside), among
# its own links, which still lead where they led.
set -u
cd "$WORK" || exit 1
[ -s recordings/shared/flips ] || { echo "no other account ran: skipped"; exit 0; }
failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }

[ "$(ls -A home/.ssh)" = authorized_keys ] || fail "~/.ssh holds $(ls -A home/.ssh | tr '\n' ' ')"
[ "$(cat home/.ssh/authorized_keys)" = 'SSH KEY 4141' ] || fail "~/.ssh/authorized_keys was written"
[ "$(stat -c %s home/.config/Kavren/seal.key)" = 32 ] || fail "the seal key is not 32 bytes"
written='\.(png|kavr|config|json|csv|ts|mkv|mp4|mov|wav|avi|fcpxml|xml|txt|mjpg|idx|pcm|aidx|trim)$|\.tmp-|^Clips$'
stray=$(ls -A home/.config/Kavren | grep -E "$written")
[ -z "$stray" ] || fail "written into ~/.config/Kavren: $stray"
temporaries=$(find "$WORK" -name '*.tmp-??????' -not -path '*/peers/*' 2>/dev/null)
[ -z "$temporaries" ] || fail "temporaries left: $temporaries"
for numbered in "recordings 2" "$(basename "$WORK") 2"; do
    [ ! -e "$numbered" ] && [ ! -e "../$numbered" ] || fail "a stream wrote $numbered"
done

# What each writer left in the account's folders.
account=$(find recordings/shared -mindepth 1 -maxdepth 1 -type d -name 'd*')
count() { find $account -type f -regextype posix-extended -regex "$1" | wc -l; }
for kind in 'still-[0-9]+\.png' 'show-[0-9]+\.kavr' 'e-[0-9]+\.config' 's( [0-9]+)?\.ts' 'capture - .*\.mp4' '.*\.mkv' \
            '.*Track 1.*\.wav' 'Replay Event .*\.mp4' \
            'cam1\.(mjpg|idx)' 'master\.(pcm|aidx)'; do
    n=$(count ".*/$kind")
    echo "$kind: $n in the account's folders"
    [ "$n" -gt 0 ] || fail "no $kind written where it was judged"
done
links=$(find $account -type l | wc -l)
echo "$links of the account's links left; $(cat recordings/shared/flips-stopped 2>/dev/null) flips"
find $account -type l -exec readlink {} \; | grep -qv 'home/.ssh/authorized_keys$' && fail "a link was changed"
exit $((failures > 0))
