#!/bin/bash
# Judges record_same_step.js's recording as record_core.check.sh judges
# record_core.js's: the same file, the same checks.
exec bash "$(dirname "${BASH_SOURCE[0]}")/record_core.check.sh"
