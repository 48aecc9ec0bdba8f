# No library noise; the data folder named.
set -u
if grep -h "^ALSA lib [^ ]*\.c:" output.txt errors.txt; then
    echo "the ALSA library printed to the terminal"
    exit 1
fi
grep -q "^Data folder: $WORK/data$" output.txt errors.txt || { echo "no \"Data folder: $WORK/data\" line"; exit 1; }
echo "a quiet first run that names its data folder"
