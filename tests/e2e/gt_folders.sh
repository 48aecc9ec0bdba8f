# Sourced by the checks of the GT title runs:
#   gt_folders_hold <folders> <files>   (in WORK)
# fails unless data/gt holds that many folders and files, none empty.
gt_folders_hold() {
    local empty folders files
    [ -d data/gt ] || { echo "no data/gt" >&2; return 1; }
    empty=$(find data/gt -type d -empty | head -5)
    [ -z "$empty" ] || { echo "empty folders under data/gt: $empty" >&2; return 1; }
    folders=$(find data/gt -mindepth 1 -type d | wc -l)
    [ "$folders" -eq "$1" ] || { echo "$folders folders under data/gt, not $1" >&2; return 1; }
    files=$(find data/gt -type f | wc -l)
    [ "$files" -eq "$2" ] || { echo "$files pictures under data/gt, not $2" >&2; return 1; }
}
