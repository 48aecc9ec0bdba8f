#!/bin/bash
# The file the global data source reads.
printf 'Name\nLoaded\n' > "$WORK/global.csv"
