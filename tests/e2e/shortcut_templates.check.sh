# The exported "Stream Deck 15" (in the home folder, where the file dialog
# starts) equals the stored file byte for byte once the fresh ids are
# blanked in both (every export draws new ones).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
blank_ids() { sed -E 's/"id": "[^"]*"/"id": ""/' "$1"; }
cmp -s <(blank_ids home/sd15.json) <(blank_ids "$here/../ui/data/stream_deck_15.json") || {
    diff <(blank_ids home/sd15.json) <(blank_ids "$here/../ui/data/stream_deck_15.json") | head -20
    echo "the export differs from tests/ui/data/stream_deck_15.json"
    exit 1
}
[ "$(tail -c 1 home/sd15.json)" = "}" ] || { echo "the export ends with a newline"; exit 1; }
echo "the export is as stored"
