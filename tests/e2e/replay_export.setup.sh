#!/bin/bash
# The replay recording's fixture: a looping test pattern with a burnt-in
# timecode and a 1 kHz tone.
exec bash "$(dirname "${BASH_SOURCE[0]}")/replay_record.setup.sh"
