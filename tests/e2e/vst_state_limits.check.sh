#!/bin/bash
# The refusals in the log: the invalid state at load, and VstSetState's.
set -u
failures=0
for line in 'VST3: invalid plugin state - KvnGain: not Base64 text' \
            '[vst] set state failed: larger than 16 MB' '[vst] set state failed: not Base64 text'; do
    grep -qF -- "$line" output.txt errors.txt || { echo "vst_state_limits: no line \"$line\"" >&2; failures=$((failures + 1)); }
done
exit $((failures > 0))
