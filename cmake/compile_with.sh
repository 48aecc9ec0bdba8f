#!/bin/sh
# A compiler launcher: runs the compile with the compiler given first in
# place of the project's, which comes second. Before a precompiled header
# is made, its old file goes: clang would read it as the header's own
# (it takes "x.h.gch" for "-include x.h").
compiler=$1
shift 2
header=0
output=
previous=
for word in "$@"; do
    [ "$previous" = -x ] && [ "$word" = c++-header ] && header=1
    [ "$previous" = -o ] && output=$word
    previous=$word
done
[ "$header" = 1 ] && [ -n "$output" ] && rm -f "$output"
exec "$compiler" "$@"
