#!/bin/bash
# Installs a verified update package once Kavren has ended, then starts it
# again. Written by the program beside the package, owner-only.
#   install-update.sh PID PACKAGE DIR [RESTART-ARGUMENT...]
# The restart arguments are passed on unchanged, one by one.
set -u
pid=$1
package=$2
dir=$3
shift 3
folder=$(dirname -- "$package")
log="$folder/update.log"

say() {
    printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >>"$log"
}

say "== $package -> $dir"
while kill -0 "$pid" 2>/dev/null; do
    sleep 0.3
done

result=ok
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/kavren-update-XXXXXXXX") || unpacked=
reason=
code=0
if [ -z "$unpacked" ]; then
    reason="no temporary folder"
else
    reason=$(unzip -q -o "$package" -d "$unpacked" 2>&1)
    code=$?
    # 1 is a warning: everything was unpacked.
    [ "$code" -le 1 ] && reason= || reason=${reason%%$'\n'*}
    [ "$code" -gt 1 ] && [ -z "$reason" ] && reason="unzip exit code $code"
fi
if [ -n "$reason" ]; then
    say "unpacking failed: $reason"
    result=failed:-1
else
    program=$(find "$unpacked" -type f -name kavren -print | LC_ALL=C sort | head -n 1)
    if [ -z "$program" ]; then
        say "no kavren in the package"
        result=failed:-1
    else
        cp -a -- "$(dirname -- "$program")/." "$dir/"
        code=$?
        say "cp exit code $code"
        if [ "$code" -eq 0 ]; then
            rm -f -- "$package"
        else
            result="failed:$code"
        fi
    fi
fi
[ -n "$unpacked" ] && rm -rf -- "$unpacked"

say "start $dir/kavren $* --update-result=$result"
cd "$dir" || exit 1
setsid "$dir/kavren" "$@" "--update-result=$result" </dev/null >/dev/null 2>&1 &
