#!/bin/bash
# Judges hevc_cpu_set.js's samples of the program's threads: every thread's
# Cpus_allowed_list lies inside the two cores it was started on, in every
# sample, and the samples of the takes saw the encoders' threads (at least
# four more than before the takes).
set -eu
cd "${WORK:-.}"
cores=$(sed 's/.*"cores": "\([^"]*\)".*/\1/' test-peers.json)
[ -s threads.txt ] && [ -s idle.txt ] || { echo "hevc_cpu_set: no samples of the threads" >&2; exit 1; }
expand() { tr ',' '\n' <<<"$1" | awk -F- '{ if (NF == 2) for (i = $1; i <= $2; ++i) print i; else print $1 }'; }
allowed=" $(expand "$cores" | paste -sd' ') "
outside=$(cat idle.txt threads.txt | grep -v '^--$' | sort -u | while IFS='|' read -r name list; do
    for cpu in $(expand "$list"); do
        [[ "$allowed" == *" $cpu "* ]] || { echo "$name ($list)"; break; }
    done
done)
samples=$(grep -c '^--$' threads.txt)
most=$(awk '/^--$/ { if (n > most) most = n; n = 0; next } { ++n } END { print most + 0 }' threads.txt)
idle=$(wc -l <idle.txt)
echo "hevc_cpu_set: $idle threads before the takes; $samples samples, up to $most threads, on cores $cores"
grep -v '^--$' threads.txt | sort | uniq -c | sort -rn | head -20
[ -z "$outside" ] || { echo "hevc_cpu_set: threads allowed outside cores $cores: $(echo $outside)" >&2; exit 1; }
[ "$samples" -ge 10 ] && [ "$most" -ge $((idle + 4)) ] ||
    { echo "hevc_cpu_set: $samples samples of up to $most threads ($idle before the takes)" >&2; exit 1; }
echo "hevc_cpu_set: every thread inside cores $cores"
