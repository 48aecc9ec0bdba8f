# A normal start: no scan answer, the data folder named, the log written.
set -u
if grep -q "@@KVNVST@@" output.txt; then
    echo "the program answered as a scan child"
    exit 1
fi
grep -q "^Data folder: $WORK/data$" output.txt errors.txt || { echo "no \"Data folder: $WORK/data\" line"; exit 1; }
[ -s "$WORK/data/logs/kavren.log" ] || { echo "no log written"; exit 1; }
echo "the empty scan option started the program normally"
