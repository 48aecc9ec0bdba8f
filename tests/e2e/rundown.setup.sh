#!/bin/bash
# For rundown.js: the fixture CSV files in WORK, the full path of WORK for
# the script (the functions take full paths), a rundown whose first name
# holds bytes that are not UTF-8, a file of only a header, and a sparse
# 50 MB file the import must refuse.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cp "$here/rundown/import.csv" import.csv
pwd >work-path.txt
printf 'Name,Duration\r\nCaf\xff\xfe,0:05\r\nTail,0:05\r\n' >bad-utf8.csv
printf 'Name,Duration,Input\r\n' >header-only.csv
truncate -s 50M big.csv
