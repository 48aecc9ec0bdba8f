# The warning boxes input_position.js answered: the unwritable export and
# the malformed layers file.
set -e
grep -qE '^\[modal\] Kavren \| Unable to save /proc/kavren-layers\.json' output.txt ||
    { echo "no export warning"; grep '^\[modal\]' output.txt; exit 1; }
grep -qE '^\[modal\] Kavren \| Unable to import layers: .+ \| OK' output.txt ||
    { echo "no import warning"; grep '^\[modal\]' output.txt; exit 1; }
