#!/bin/bash
# Judges zoom_account.js: the account file is private and holds the
# profile and the sealed tokens, no token the fake issued is in it or in
# any log; then the program runs twice more in the same namespace: on the
# same data folder and home it joins without a browser
# (zoom_account/rejoin.js), under another home the login does not open
# ("Zoom: DPAPI did not give the login back: …") and a join logs in anew
# (zoom_account/another_home.js).
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
fail() { echo "zoom_account: $*" >&2; exit 1; }
account=data/zoom-account.json
[ -f "$account" ] || fail "no $account"
[ "$(stat -c %a "$account")" = 600 ] || fail "$account is $(stat -c %a "$account"), not 600"
jq -e '(.expiresAt | type == "number") and .name == "Ada Lovelace" and .email == "ada@example.test"
       and .userId == "u-ada" and (.sealed | startswith("kvnseal1:")) and (has("access") | not)
       and (has("refresh") | not)' "$account" >/dev/null || fail "the account file: $(cat "$account")"
no_token_in() {
    while read -r token; do
        [ -n "$token" ] || continue
        if grep -rlF -- "$token" "$@" >/dev/null 2>&1; then
            fail "the token $token is in $(grep -rlF -- "$token" "$@" | head -1)"
        fi
    done <issued.txt
}
no_token_in "$account" data/logs output.txt errors.txt

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || fail "no program at $kavren"
run() { # name script home
    local name=$1 script=$2 home=$3
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    (
        export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/.local/share \
            XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
        timeout 120 "$kavren" --user-data "$work/data" --eval "$here/zoom_account/$script" --eval-wait 0 \
            --snapshot "$name.png" --quit-after-snapshot >"$name.out" 2>"$name.err"
    ) || { cat "$name.out" "$name.err" >&2; fail "the $name run failed"; }
    grep -q "^\[eval\] zoom .* ok" "$name.out" || { cat "$name.out" >&2; fail "the $name run's script failed"; }
}
run rejoin rejoin.js "$work/home"
grep -q "Zoom: DPAPI did not give the login back" data/logs/kavren.log && fail "the same home could not open the login"
run another another_home.js "$work/home2"
grep -q "Zoom: DPAPI did not give the login back: error " data/logs/kavren.log || fail "no DPAPI warning under another home"
no_token_in "$account" data/logs output.txt errors.txt rejoin.out rejoin.err another.out another.err
echo "the account file is private and sealed, no token in a log; the same home joined without a browser, another logged in anew"
