#!/bin/bash
# For plain_texts.js: the program was not killed for its memory (a text's
# rich text reading /dev/zero), and the FIFO had no reader but the
# script's own.
set -u
if [ -f memory-killed.txt ]; then
    echo "the program was killed at $(cat memory-killed.txt) of resident memory"
    exit 1
fi
readers=$(cat fifo-readers.txt 2>/dev/null)
if [ "$readers" != 1 ]; then
    echo "the FIFO had ${readers:-no count of} readers, the script's own read alone expected"
    exit 1
fi
