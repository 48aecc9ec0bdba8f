#!/bin/bash
# Judges file_doors.js after the run with tesseract: the owner's snapshot
# and the LAN peer's show the owner's page, and the LAN's none of the text
# of the hidden folder's page.
set -u
cd "${WORK:-.}"
# In grey: tesseract finds no text on the page's green.
read_text() {
    local grey
    grey=$(mktemp --suffix=.png)
    "${FFMPEG:-ffmpeg}" -nostdin -v error -y -i "$1" -vf format=gray "$grey" </dev/null
    OMP_THREAD_LIMIT=1 tesseract "$grey" - --psm 6 2>/dev/null | tr -d ' \n'
    rm -f "$grey"
}
status=0
for snapshot in owner.jpg lan.jpg; do
    text=$(read_text "$snapshot")
    [[ $text == *ORDINARYPAGE* ]] || { echo "file_doors: $snapshot does not show the owner's page: \"$text\"" >&2; status=1; }
    if [[ $text == *SECRET* || $text == *4242* ]]; then
        echo "file_doors: $snapshot shows the hidden page: \"$text\"" >&2
        status=1
    fi
done
exit $status
