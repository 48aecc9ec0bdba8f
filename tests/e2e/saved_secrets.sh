# Sourced by the check scripts of the runs that have the LAN save files:
#   saved_secrets_judge <tag> <files…> -- <secrets…>        (in WORK)
# Each file of recordings/ must be there, mode 0600, hold none of the
# secrets as written (a .kavrz judged by the preset inside it) and, as
# root, not be readable by another account (uid 4242). Exits on the first
# fault, naming it after <tag>.
saved_secrets_judge() {
    local tag=$1 files=() name file mode text secret
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$1"); shift; done
    shift
    for name in "${files[@]}"; do
        file=recordings/$name
        [ -f "$file" ] || { echo "$tag: $file was not written" >&2; exit 1; }
        mode=$(stat -c %a "$file")
        [ "$mode" = 600 ] || { echo "$tag: $file is mode $mode, not 600" >&2; exit 1; }
        if [ "${name##*.}" = kavrz ]; then
            text=$(unzip -p "$file" preset.kavr) || { echo "$tag: $file: no preset in the bundle" >&2; exit 1; }
        else
            text=$(cat "$file")
        fi
        for secret in "$@"; do
            case "$text" in *"$secret"*) echo "$tag: $file holds $secret as written" >&2; exit 1 ;; esac
        done
        if [ "$(id -u)" = 0 ] && setpriv --reuid=4242 --regid=4242 --clear-groups cat "$file" >/dev/null 2>&1; then
            echo "$tag: another account reads $file" >&2
            exit 1
        fi
    done
}
