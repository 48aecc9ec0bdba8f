# The wrong passphrase of the caller never reaches the program's output.
set -e
if grep -l "wrong-passphrase-9" output.txt errors.txt; then
    echo "the passphrase was logged" >&2
    exit 1
fi
grep -q "srt: the caller reports Unable to open" output.txt
