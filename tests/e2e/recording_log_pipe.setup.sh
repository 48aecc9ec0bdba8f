#!/bin/bash
# A pipe with no reader where the recording log goes, as an account that
# may write in a shared recording folder can leave one.
set -e
mkdir -p rec
mkfifo "rec/recording log.txt"
