#!/bin/bash
# Judges call_menu_places.js from its output: the questions the program
# asked, as the harness answered them. Ada's Disconnect on air asked twice
# (answered No, then Yes for the two Disconnects pressed together), each
# time naming her; Bea's question closed before anyone answered it.
set -u
cd "${WORK:-.}"
asked=$(grep -c '^\[modal\] Kavren | Ada is on air\. Disconnect Ada? | &Yes, &No$' output.txt)
[ "$asked" = 2 ] || { echo "call_menu_places: Ada was asked $asked times, not 2" >&2; exit 1; }
if grep -q '^\[modal\].*Bea' output.txt; then
    echo "call_menu_places: Bea's question was answered, not closed by her leaving" >&2
    exit 1
fi
if grep -q '^\[modal\] none' output.txt; then
    echo "call_menu_places: an answer found no question" >&2
    exit 1
fi
echo "call_menu_places: two questions for Ada, none left for Bea"
