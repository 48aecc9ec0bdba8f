# No library noise; the data folder named.
set -u
if grep -h "^ALSA lib [^ ]*\.c:" output.txt errors.txt; then
    echo "the ALSA library printed to the terminal"
    exit 1
fi
# Nor the MIDI libraries' (RtMidi, JACK), even quoted: at most the program's one "MIDI:" line.
if grep -hE "Midi(In|Out)(Alsa|Jack)::|^connect\(2\) call to .*jack|^attempt to connect to server failed" output.txt errors.txt; then
    echo "the MIDI libraries printed to the terminal"
    exit 1
fi
[ "$(grep -c "^MIDI: " errors.txt)" -le 1 ] || { echo "more than one MIDI line: $(grep "^MIDI: " errors.txt)"; exit 1; }
# Nor Qt's warnings of a call it refused, from start-up to the end.
if grep -hE "^qt\.[a-z.]+: |^Q[A-Za-z]+::[A-Za-z]+: " output.txt errors.txt; then
    echo "Qt warned"
    exit 1
fi
grep -q "^Data folder: $WORK/data$" output.txt errors.txt || { echo "no \"Data folder: $WORK/data\" line"; exit 1; }
echo "a quiet first run that names its data folder"
