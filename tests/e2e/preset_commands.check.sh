# The closing questions came in this order: the running outputs first, then
# the unsaved changes; the operator's Cancel kept the program running.
set -e
grep '^\[modal\]' output.txt >modal-lines.txt || true
sed -n 1p modal-lines.txt | grep -q 'Recording / streaming is in progress. *Quit Kavren?' || {
    echo "first question was not the in-progress one:"; cat modal-lines.txt; exit 1; }
sed -n 2p modal-lines.txt | grep -q 'Do you wish to save changes to the current preset?' || {
    echo "second question was not the save one:"; cat modal-lines.txt; exit 1; }
