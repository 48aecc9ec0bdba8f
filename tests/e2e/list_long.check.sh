#!/bin/bash
# Judges list_long.js's run from outside: /api, and the TCP API's XML on a
# connection a control surface keeps, asked every 100 ms once the show of
# 165,000 items is in, each within 0.25 s of the program's own time, 99 in
# 100 within 50 ms, the GUI thread running no more than 8 ms an answer
# beyond its pace between the calls (api_window), each reply a whole
# document (tcp_xml_poller.py). Each answer is an XML of 7.6 MB, its
# List's items written once and sent from the text kept for them: some
# 3-6 ms of the wall clock on an idle machine, as long as a file of that
# size takes from nginx; writing the items again for each, on the GUI
# thread, would add 15 ms and more of its time to every call (a TCP
# command's line and the state's publishing take it some 2 ms). Neither the
# wall clock nor the GUI thread's time in one call is held to that: on a
# loaded machine the answer's threads and the poller wait for processors,
# and a call of 24 ms may hold the frame clock's ticks of 10 ms. The
# import report's log line names ten missing files and counts the rest in
# a line of a few KB.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "${WORK:-.}"
[ -s open-window.txt ] || { echo "list_long: the script did not finish" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "after the open" 10 0.25 0.008 0.05
[ -s tcp-window.txt ] || { echo "list_long: the script did not mark the TCP answers" >&2; exit 1; }
[ ! -e tcp-times.txt.errors ] || { echo "list_long: XML over TCP: $(cat tcp-times.txt.errors)" >&2; exit 1; }
read -r from to <tcp-window.txt
api_window tcp-times.txt "$from" "$to" "XML over TCP after the open" 10 0.25 0.008 0.05
line=$(grep -m1 '^\[vmix\] ' output.txt) || { echo "list_long: no import report line" >&2; exit 1; }
echo "the report's line: ${#line} bytes"
[[ $line == *"clip 000009.mp4 and 164990 more" ]] || { echo "list_long: the report line: ${line:0:300}" >&2; exit 1; }
((${#line} < 4096)) || { echo "list_long: the report line takes ${#line} bytes" >&2; exit 1; }
