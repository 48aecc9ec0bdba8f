#!/bin/bash
# Runs the program from a folder of its own under PARENT (/tmp, /home), as a
# build or an install there would run: as root its folder is bound at
# PARENT/kvn-lives-XXXXXX/app in a mount namespace of the run's own (nothing
# else of the machine changes); otherwise its programs are copied there.
# Where neither can be done it runs where it lies, and the script finds that
# in its own /proc/self/maps.
#   lives_in.sh PARENT PROGRAM ARGS...        (the runner's "// lives-in:")
set -u
parent=$1
program=$2
shift 2
folder=$(dirname "$program")
name=$(basename "$program")
made=$(mktemp -d "$parent/kvn-lives-XXXXXX" 2>/dev/null) || {
    echo "lives_in.sh: no folder can be made in $parent: the program runs where it lies" >&2
    exec "$program" "$@"
}
mkdir "$made/app"
if [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null; then
    unshare -m --propagation private bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' \
        bind "$folder" "$made/app" "$made/app/$name" "$@"
    result=$?
    rmdir "$made/app" "$made"
else
    find "$folder" -maxdepth 1 -type f -perm -u+x -exec cp -p {} "$made/app/" \;
    [ -d "$folder/resources" ] && cp -a "$folder/resources" "$made/app/"
    "$made/app/$name" "$@"
    result=$?
    rm -rf "$made"
fi
exit $result
